// The relative-move encoder, its splitting of moves too long for one command, and the
// pen-offset compensation arithmetic.
#include "move_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "number_text.h"

namespace {

// Copies are joined by single spaces with none at either end, so the result can be compared
// directly with hexBytes output; zero times gives an empty string.
std::string repeat(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += (i > 0 ? " " : "") + piece;
  return s;
}

// One move, the exact command bytes expected for it, and the distance those bytes cover, which can
// be less than the distance asked for.
struct MoveCase {
  const char* name;
  std::int32_t dx, dy;
  std::string bytes;
  std::int32_t movedX, movedY;
};

// The rows pin the choice of form. A nonzero move of up to 126 on both axes takes 20 and two
// signed bytes; a longer one takes 40 plus the pair count less one, then 16-bit pairs, high byte
// first. Each pair carries the same truncated share, at most 32766 per axis. 65534 therefore needs
// three pairs, because half of it is 32767: 65534 / 3 gives 21844, hex 5554, and three of those
// cover 65532.
TEST(MoveEncoder, EncodesEachFormAtItsEdges) {
  const MoveCase cases[] = {
      {"zero", 0, 0, "", 0, 0},
      {"short", 5, -3, "20 05 FD", 5, -3},
      {"short at its limit", 126, -126, "20 7E 82", 126, -126},
      {"short limit on y", 3, -126, "20 03 82", 3, -126},
      {"one past short", 127, 0, "40 00 7F 00 00", 127, 0},
      {"long negative", -200, 0, "40 FF 38 00 00", -200, 0},
      {"one pair at its limit", 32766, -32766, "40 7F FE 80 02", 32766, -32766},
      {"two pairs, one step short", 32767, 0, "41 3F FF 00 00 3F FF 00 00", 32766, 0},
      {"two pairs, both axes", -40001, 10, "41 B1 E0 00 05 B1 E0 00 05", -40000, 10},
      {"two pairs at their limit", 65533, 0, "41 7F FE 00 00 7F FE 00 00", 65532, 0},
      {"three pairs", 65534, 1, "42 55 54 00 00 55 54 00 00 55 54 00 00", 65532, 0},
      {"largest move", 2097087, 0, "7F " + repeat("7F FE 00 00", 64), 2097024, 0},
      {"largest move, negative y", 0, -2097087, "7F " + repeat("00 00 80 02", 64), 0, -2097024},
      {"beyond one command: nothing", 2097088, 0, "", 0, 0},
      {"the int32 extreme: nothing", 5, std::numeric_limits<std::int32_t>::min(), "", 0, 0},
  };
  for (const MoveCase& c : cases) {
    const EncodedMove move = encodeRelativeMove(c.dx, c.dy);
    EXPECT_EQ(textnum::hexBytes(move.bytes, static_cast<std::size_t>(move.length)), c.bytes)
        << c.name;
    EXPECT_EQ(move.movedX, c.movedX) << c.name;
    EXPECT_EQ(move.movedY, c.movedY) << c.name;
  }
}

// Dividing by the pair count drops the remainder, which is smaller than that count. For -100001
// there are four pairs of -25000, so the command ends one step short and does not overshoot.
TEST(MoveEncoder, ShortfallStaysBelowThePairCountTowardZero) {
  // Every distance here is beyond the short form, so pairCount must be at least 1; the remainder
  // check below divides by it.
  for (std::int32_t d : {127, 999, 32767, 65533, 65534, 100000, -100001, 1999999, -2097087}) {
    for (std::int32_t other : {0, 1, -7, d / 3}) {
      const EncodedMove move = encodeRelativeMove(d, other);
      const std::int32_t n = move.pairCount;
      ASSERT_GE(n, 1) << d;
      ASSERT_LE(n, kLongMaxPairs) << d;
      for (auto [want, got] : {std::pair{d, move.movedX}, std::pair{other, move.movedY}}) {
        EXPECT_LE(std::abs(got), std::abs(want)) << d << "," << other;
        EXPECT_LT(std::abs(want - got), n) << d << "," << other;
        EXPECT_EQ(got % n, 0) << d << "," << other;
      }
    }
  }
}

struct SplitCase {
  const char* name;
  // 64 bits are needed because two int32 positions can lie 4294967295 steps apart.
  std::int64_t dx, dy;
};

// Plays the splitter the way the driver does, each piece encoded as one command.
TEST(MoveSplitter, PiecesFitOneCommandAndFollowTheLine) {
  const std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
  const std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();
  const SplitCase cases[] = {
      {"fits one command", kMaxSingleMove, -kMaxSingleMove},
      {"one past the largest move", kMaxSingleMove + 1, 0},
      {"diagonal", 5000000, -4999999},
      {"steep", 17, 9000001},
      {"int32 extremes", kI32Max - kI32Min, kI32Min - kI32Max},
  };
  for (const SplitCase& c : cases) {
    const MoveSplitter splitter(c.dx, c.dy);
    const std::int64_t m = std::max(std::abs(c.dx), std::abs(c.dy));
    EXPECT_EQ(splitter.pieceCount() == 1, m <= kMaxSingleMove) << c.name;
    std::int64_t x = 0, y = 0;
    for (std::int32_t i = 1; i <= splitter.pieceCount(); ++i) {
      std::int32_t px = 0, py = 0;
      // x and y hold the distance really covered so far, not the ideal one. Passing it in lets a
      // later piece make up the steps that an earlier one lost to truncation; otherwise the losses
      // could add up over the pieces.
      splitter.piece(i, x, y, px, py);
      ASSERT_LE(std::max(std::abs(px), std::abs(py)), kMaxSingleMove) << c.name << " piece " << i;
      const EncodedMove move = encodeRelativeMove(px, py);
      x += move.movedX;
      y += move.movedY;
      // Every piece ends near the requested line: within the pair shortfall plus rounding.
      const double t = static_cast<double>(i) / splitter.pieceCount();
      EXPECT_LE(std::abs(static_cast<double>(x) - t * static_cast<double>(c.dx)), 64.0) << c.name;
      EXPECT_LE(std::abs(static_cast<double>(y) - t * static_cast<double>(c.dy)), 64.0) << c.name;
    }
    // Only the last command's own truncation may remain here, which is less than its number of
    // pairs.
    EXPECT_LT(std::abs(c.dx - x), kLongMaxPairs) << c.name;
    EXPECT_LT(std::abs(c.dy - y), kLongMaxPairs) << c.name;
    EXPECT_LE(std::abs(x), std::abs(c.dx)) << c.name;
  }
}

struct OffsetCase {
  const char* name;
  std::int32_t current, pen;
  double penOffset, stepSizeX;
  bool due;
  std::int32_t steps;
};

// The shift is (current - pen) * penOffset / stepSizeX, cut toward zero: pen 3 to 1 gives 2 * 100
// / 0.25 = 800. A result that is infinite, not a number or outside int32 is refused. In the far
// negative row the pen difference alone is 2147483652, already too large for an int32.
TEST(PenOffset, TruncatesTowardZeroAndRefusesWhatDoesNotFit) {
  const double inf = std::numeric_limits<double>::infinity();
  const OffsetCase cases[] = {
      {"pen 1 to 2 at 2.5 steps", 1, 2, 2.5, 1.0, true, -2},
      {"pen 2 to 1 at 2.5 steps", 2, 1, 2.5, 1.0, true, 2},
      {"quotient first", 3, 1, 100.0, 0.25, true, 800},
      {"pen 0 passes", 2, 0, 100.0, 0.25, true, 800},
      {"same pen", 3, 3, 100.0, 0.25, true, 0},
      {"largest int32", 1, 0, 2147483647.0, 1.0, true, 2147483647},
      {"one past int32", 1, 0, 2147483648.0, 1.0, false, 0},
      {"far negative pen", 4, std::numeric_limits<std::int32_t>::min(), 1.0, 1.0, false, 0},
      {"zero step size", 1, 2, 2.5, 0.0, false, 0},
      {"zero over zero", 1, 2, 0.0, 0.0, false, 0},
      {"infinite offset", 1, 2, inf, 1.0, false, 0},
      {"not a number", 1, 2, std::nan(""), 1.0, false, 0},
  };
  for (const OffsetCase& c : cases) {
    // No row expects this value, so the same-pen row shows that a shift of 0 is really stored.
    // After a refusal the content is not checked.
    std::int32_t steps = 12345;
    EXPECT_EQ(penOffsetSteps(c.current, c.pen, c.penOffset, c.stepSizeX, steps), c.due) << c.name;
    if (c.due) {
      EXPECT_EQ(steps, c.steps) << c.name;
    }
  }
}

}  // namespace
