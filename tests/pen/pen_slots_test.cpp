// The pen plotter driver's slots, called in-process against the stand-in host library: the bytes
// they send, the pieces they send them in, and the PlotStat fields they leave.
#include "pen_slots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host_capture.h"

namespace {

using testing_host::clearCapture;
using testing_host::freshHost;
using testing_host::outputHex;
using testing_host::traceLines;

void moveTo(std::int32_t x, std::int32_t y) {
  const PlotPoint point{x, y};
  penplot::moveTo(&point);
}

// The list is taken by value because PointList wants a pointer to the points; the copy lives until
// the slot has returned.
void drawLineString(std::vector<PlotPoint> points) {
  const PointList list{static_cast<std::int32_t>(points.size()), points.data()};
  penplot::drawLineString(&list);
}

// The host's settings before a call, and the position the driver tracks.
struct Setup {
  // The cases set these fields with designated initializers, which C++ accepts only in declaration
  // order, so reordering the fields breaks the tables below.
  std::int32_t penX = 0, penY = 0, penIsDown = 0;
  std::int16_t currentPen = 1;
  double penOffset = 100, stepSizeX = 0.25;  // 400 steps between pens
  std::int16_t startAction = 0, endAction = 0, penChangeAction = 0;
};

// Starts from a fresh host, so output and beeps of an earlier case do not count, then copies the
// settings in. The returned reference is the host's own PlotStat, through which the tests see what
// the slots wrote.
PlotStat& prepare(const Setup& s) {
  PlotStat& stat = freshHost();
  stat.penX = s.penX;
  stat.penY = s.penY;
  stat.penIsDown = s.penIsDown;
  stat.currentPen = s.currentPen;
  stat.penOffset = s.penOffset;
  stat.stepSizeX = s.stepSizeX;
  stat.startAction = s.startAction;
  stat.endAction = s.endAction;
  stat.penChangeAction = s.penChangeAction;
  return stat;
}

// One call or sequence, with all the bytes it sends and the tracked state it leaves. currentPen is
// wider here than in PlotStat and is cut to 16 bits when compared.
struct SlotCase {
  const char* name;
  Setup setup;
  std::function<void()> calls;
  std::string bytes;
  std::int32_t penX, penY, penIsDown, currentPen, beeps;
};

// The rows also show how the slots build on each other. selectPen lifts the pen, sends the
// compensation as a move along y, then 02 and the pen byte, then runs the pen-change action.
// endPlot does the same for pen 1, moves to the origin with another pen-up, sends 0F and only then
// runs the end action.
TEST(PenSlots, SendTheirBytesAndTrackThePen) {
  // The pen byte is 6F plus the pen number, cut to 8 bits: pen 2 gives 71, and 0x191 + 0x6F =
  // 0x200 gives 00. With 400 steps between pens, going from pen 2 to 0 shifts y by 800, hex 0320.
  // The shift is left out when the old pen is 0, negative or 5, or the new one is 5. Action 1
  // sends 03, action 4 beeps, and -4, -1, 3 and 5 do nothing.
  const SlotCase cases[] = {
      {"moveTo the tracked position lifts the pen only",
       {.penX = 7, .penY = 8, .penIsDown = 1},
       [] { moveTo(7, 8); },
       "00",
       7,
       8,
       0,
       1,
       0},
      {"moveTo x = -1 keeps the position",
       {.penX = 3, .penY = 4},
       [] { moveTo(-1, 99); },
       "00",
       3,
       4,
       0,
       1,
       0},
      {"moveTo short", {}, [] { moveTo(5, -3); }, "00 20 05 FD", 5, -3, 0, 1, 0},
      {"moveTo falls short by the long form's missing step",
       {},
       [] { moveTo(32767, 0); },
       "00 41 3F FF 00 00 3F FF 00 00",
       32766,
       0,
       0,
       1,
       0},
      {"penUp sends 00 even when up", {}, [] { penplot::penUp(); }, "00", 0, 0, 0, 1, 0},
      {"one-point line string at the origin",
       {},
       [] {
         // The pen is already at the first point but up, so no travel is needed and 01 is the only
         // byte.
         drawLineString({{0, 0}});
       },
       "01",
       0,
       0,
       1,
       1,
       0},
      {"line string with the pen down sends no 01",
       {.penX = 1, .penY = 1, .penIsDown = 1},
       [] {
         // Position and pen state both fit the first point, so neither 00 nor 01 is sent and the
         // output starts with the step (2, 3).
         drawLineString({{1, 1}, {3, 4}});
       },
       "20 02 03",
       3,
       4,
       1,
       1,
       0},
      {"first point x = -1 only lifts the pen",
       {.penX = 10, .penY = 10, .penIsDown = 1},
       [] {
         // A first x of -1 means there is no starting point to travel to, and its y of 20 is
         // ignored. The pen is lifted and lowered where it stands, and the next step is measured
         // from the tracked (10, 10): 20 on each axis, hex 14.
         drawLineString({{-1, 20}, {30, 30}});
       },
       "00 01 20 14 14",
       30,
       30,
       1,
       1,
       0},
      {"a repeated point sends nothing",
       {},
       [] {
         // The second point is zero steps away and the encoder gives no bytes for that, so only
         // the pen-down and the step of 2 remain.
         drawLineString({{0, 0}, {0, 0}, {2, 0}});
       },
       "01 20 02 00",
       2,
       0,
       1,
       1,
       0},
      {"x = -1 after the first point is a coordinate",
       {},
       [] {
         // Only the first point gives -1 its special meaning. Here it is an ordinary step of -1,
         // sent as FF.
         drawLineString({{0, 0}, {-1, 0}});
       },
       "01 20 FF 00",
       -1,
       0,
       1,
       1,
       0},
      {"2.5 steps between pens cut to 2",
       {.currentPen = 1, .penOffset = 2.5, .stepSizeX = 1},
       [] { penplot::selectPen(2); },
       "00 20 00 FE 02 71",
       0,
       0,
       0,
       2,
       0},
      {"and back to pen 1",
       {.currentPen = 2, .penOffset = 2.5, .stepSizeX = 1},
       [] { penplot::selectPen(1); },
       "00 20 00 02 02 70",
       0,
       0,
       0,
       1,
       0},
      {"pen 0 from pen 2",
       {.currentPen = 2},
       [] { penplot::selectPen(0); },
       "00 40 00 00 03 20 02 6F",
       0,
       0,
       0,
       0,
       0},
      {"no compensation from pen 0",
       {.currentPen = 0},
       [] { penplot::selectPen(3); },
       "00 02 72",
       0,
       0,
       0,
       3,
       0},
      {"no compensation from a negative pen",
       {.currentPen = -1},
       [] { penplot::selectPen(2); },
       "00 02 71",
       0,
       0,
       0,
       2,
       0},
      {"no compensation from pen 5",
       {.currentPen = 5},
       [] { penplot::selectPen(2); },
       "00 02 71",
       0,
       0,
       0,
       2,
       0},
      {"no compensation to pen 5",
       {.currentPen = 1},
       [] { penplot::selectPen(5); },
       "00 02 74",
       0,
       0,
       0,
       5,
       0},
      {"the pen byte is the low 8 bits",
       {.currentPen = 0},
       [] { penplot::selectPen(0x191); },
       "00 02 00",
       0,
       0,
       0,
       0x191,
       0},
      {"currentPen keeps the low 16 bits",
       {.currentPen = 0},
       [] { penplot::selectPen(0x12345); },
       "00 02 B4",
       0,
       0,
       0,
       0x2345,
       0},
      {"re-selecting runs the pen-change action",
       {.currentPen = 2, .penChangeAction = 1},
       [] { penplot::selectPen(2); },
       "00 02 71 03",
       0,
       0,
       0,
       2,
       0},
      {"pen change may beep",
       {.currentPen = 3, .penChangeAction = 4},
       [] { penplot::selectPen(3); },
       "00 02 72",
       0,
       0,
       0,
       3,
       1},
      {"pen-change action 3 does nothing",
       {.currentPen = 2, .penChangeAction = 3},
       [] { penplot::selectPen(2); },
       "00 02 71",
       0,
       0,
       0,
       2,
       0},
      {"pen-change action 5 does nothing",
       {.currentPen = 2, .penChangeAction = 5},
       [] { penplot::selectPen(2); },
       "00 02 71",
       0,
       0,
       0,
       2,
       0},
      {"a negative action does nothing",
       {.currentPen = 2, .penChangeAction = -1},
       [] { penplot::selectPen(2); },
       "00 02 71",
       0,
       0,
       0,
       2,
       0},
      {"endPlot with end action -4",
       {.endAction = -4},
       [] { penplot::endPlot(); },
       "00 02 70 00 0F",
       0,
       0,
       0,
       1,
       0},
      {"endPlot beeps for end action 4",
       {.endAction = 4},
       [] { penplot::endPlot(); },
       "00 02 70 00 0F",
       0,
       0,
       0,
       1,
       1},
      {"selecting pen 1 never runs it",
       {.currentPen = 1, .penChangeAction = 1},
       [] { penplot::selectPen(1); },
       "00 02 70",
       0,
       0,
       0,
       1,
       0},
      {"the compensation leaves the position",
       {.penX = 9, .penY = 9, .currentPen = 1},
       [] { penplot::selectPen(3); },
       "00 40 00 00 FC E0 02 72",
       9,
       9,
       0,
       3,
       0},
      {"endPlot from pen 3 ends short of the origin",
       {.penX = 40305, .penY = 47, .currentPen = 3},
       [] { penplot::endPlot(); },
       "00 40 00 00 03 20 02 70 00 41 B1 48 FF E9 B1 48 FF E9 0F",
       1,
       1,
       0,
       1,
       0},
      {"endPlot prompts at the plotter",
       {.endAction = 1},
       [] { penplot::endPlot(); },
       "00 02 70 00 0F 03",
       0,
       0,
       0,
       1,
       0},
  };
  for (const SlotCase& c : cases) {
    PlotStat& stat = prepare(c.setup);
    // The calls run only after prepare, since the slots work on the PlotStat it has filled. In the
    // row that ends short of the origin, endPlot must cover -40305 and -47 with two equal pairs:
    // -20152 and -23 each, together -40304 and -46. That leaves (1, 1), and the tracked position
    // has to say so instead of claiming (0, 0).
    c.calls();
    EXPECT_EQ(outputHex(), c.bytes) << c.name;
    EXPECT_EQ(stat.penX, c.penX) << c.name;
    EXPECT_EQ(stat.penY, c.penY) << c.name;
    EXPECT_EQ(stat.penIsDown, c.penIsDown) << c.name;
    EXPECT_EQ(stat.currentPen, static_cast<std::int16_t>(c.currentPen)) << c.name;
    EXPECT_EQ(orvHost_beepCount(), c.beeps) << c.name;
  }
}

// beginPlot resets the position and the pen state but keeps currentPen, so the first pen change of
// a plot still compensates from the pen left in the holder.
TEST(PenSlots, BeginPlotStoresTwoAndRunsTheStartAction) {
  struct Case {
    std::int16_t startAction;
    std::string bytes;
    std::int32_t beeps;
  };
  for (const Case& c :
       {Case{0, "06 00", 0}, Case{1, "06 00 03", 0}, Case{2, "06 00", 0}, Case{4, "06 00", 1}}) {
    PlotStat& stat = prepare(
        {.penX = 5, .penY = -5, .penIsDown = 1, .currentPen = 3, .startAction = c.startAction});
    // Any value other than 2 would do; it makes the store visible.
    std::int32_t hostValue = 77;
    EXPECT_EQ(penplot::beginPlot(&hostValue), 0);
    EXPECT_EQ(hostValue, 2);
    EXPECT_EQ(outputHex(), c.bytes) << "startAction " << c.startAction;
    EXPECT_EQ(orvHost_beepCount(), c.beeps);
    EXPECT_EQ(stat.penX, 0);
    EXPECT_EQ(stat.penY, 0);
    EXPECT_EQ(stat.penIsDown, 0);
    EXPECT_EQ(stat.currentPen, 3);
  }
}

// Here the boundaries between writes count, not just the bytes. A short move goes out as three
// single bytes, a long one as its command byte and then one write for each 16-bit value, and the
// pen selection as one write of two bytes.
TEST(PenSlots, SendEachCommandInItsPieces) {
  prepare({});
  moveTo(5, -3);
  // The step from 5 to -195 is -200, too long for the short form, and is sent as FF 38. The pen-up
  // goes out again although the pen is already up.
  moveTo(-195, -3);
  penplot::selectPen(2);
  std::int32_t hostValue = 0;
  penplot::beginPlot(&hostValue);
  const std::vector<std::string> expected = {
      "write 00",    "write 20", "write 05",    "write FD",     // PEN_UP, SHORT_MOVE
      "write 00",    "write 40", "write FF 38", "write 00 00",  // PEN_UP, LONG_MOVE
      "write 00",    "write 40", "write 00 00", "write FE 70",  // compensation
      "write 02 71",                                            // SELECT_PEN
      "write 06",    "write 00"};
  EXPECT_EQ(traceLines(), expected);
}

// The whole plot: every call of a session in order, PlotStat afterwards.
TEST(PenSlots, PlayAWholePlot) {
  // Starting with pen 0 means that the first selectPen has nothing to compensate, while its
  // pen-change action still sends 03.
  PlotStat& stat = prepare({.currentPen = 0, .endAction = 4, .penChangeAction = 1});
  std::int32_t hostValue = 0;
  penplot::beginPlot(&hostValue);
  EXPECT_EQ(outputHex(), "06 00");
  clearCapture();
  penplot::selectPen(2);
  EXPECT_EQ(outputHex(), "00 02 71 03");
  clearCapture();
  // The pen travels to (100, 50) raised and is then lowered. The step (5, -3) fits the short form;
  // the next one, 200 along x, needs the long form with 00 C8.
  drawLineString({{100, 50}, {105, 47}, {305, 47}});
  EXPECT_EQ(outputHex(), "00 20 64 32 01 20 05 FD 40 00 C8 00 00");
  clearCapture();
  // This string starts where the last one ended and the pen is still down, so the line simply
  // continues with 53 steps along y, hex 35.
  drawLineString({{305, 47}, {305, 100}});
  EXPECT_EQ(outputHex(), "20 00 35");
  clearCapture();
  moveTo(-1, 5);
  EXPECT_EQ(outputHex(), "00");
  clearCapture();
  // Pen 2 to 1 shifts y by +400, hex 0190. The way home from (305, 100) is -305 and -100, FE CF
  // and FF 9C; one pair carries it exactly, so the position ends at the origin. Selecting pen 1
  // does not run the pen-change action, so no 03 follows 02 70.
  penplot::endPlot();
  EXPECT_EQ(outputHex(), "00 40 00 00 01 90 02 70 00 40 FE CF FF 9C 0F");
  EXPECT_EQ(orvHost_beepCount(), 1);
  EXPECT_EQ(stat.penX, 0);
  EXPECT_EQ(stat.penY, 0);
  EXPECT_EQ(stat.penIsDown, 0);
  EXPECT_EQ(stat.currentPen, 1);
}

// Input the plotter has no single command for, or no sensible meaning for.
// The LONG_MOVE commands that follow one another in `out` from `at`, added up.
struct LongMoves {
  std::int64_t x = 0, y = 0;
  std::size_t commands = 0;
  std::size_t end = 0;  // offset of the first byte after them
};

// Reads commands until a byte is not a LONG_MOVE or the output ends. With none at the start
// position, commands stays 0 and end equals that position.
LongMoves readLongMoves(const std::vector<std::uint8_t>& out, std::size_t at) {
  LongMoves moves;
  // The top two bits 01 mark a LONG_MOVE and the low six hold the pair count less one. 41 thus
  // means two pairs and nine bytes in all.
  while (at < out.size() && (out[at] & 0xC0) == 0x40) {
    const std::size_t pairs = (out[at] & 0x3F) + 1u;
    // A command cut off by the end of the output is not counted and end stays at its first byte,
    // so the callers' checks of end fail.
    if (at + 1 + 4 * pairs > out.size()) break;
    for (std::size_t i = 0; i < pairs; ++i) {
      const std::uint8_t* p = &out[at + 1 + 4 * i];
      // The cast to 16 bits restores the sign: FF 38 is 65336 as an int and -200 after it.
      moves.x += static_cast<std::int16_t>(p[0] << 8 | p[1]);
      moves.y += static_cast<std::int16_t>(p[2] << 8 | p[3]);
    }
    at += 1 + 4 * pairs;
    ++moves.commands;
  }
  moves.end = at;
  return moves;
}

// Moves longer than one command can carry, to a point or as a pen-change shift.
TEST(PenSlots, LongJumpsSplitIntoCommandsThatAddUp) {
  struct Case {
    std::int32_t fromX, fromY, toX, toY;
  };
  const std::int32_t big = std::numeric_limits<std::int32_t>::max();
  const std::int32_t small = std::numeric_limits<std::int32_t>::min();
  // 2097088 is the first distance that one command cannot carry. The last two cases span the whole
  // int32 range, so a difference taken in 32 bits would overflow.
  for (const Case& c : {Case{0, 0, 2097088, 0}, Case{0, 0, 0, -5000000},
                        Case{small, small, big, big}, Case{big, 0, small, 3}}) {
    PlotStat& stat = prepare({.penX = c.fromX, .penY = c.fromY});
    moveTo(c.toX, c.toY);
    const std::int64_t wantX = std::int64_t{c.toX} - c.fromX;
    const std::int64_t wantY = std::int64_t{c.toY} - c.fromY;
    const std::vector<std::uint8_t> out = testing_host::outputBytes();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], 0x00);
    const LongMoves moves = readLongMoves(out, 1);
    EXPECT_EQ(moves.end, out.size()) << "only LONG_MOVE commands after the pen-up";
    EXPECT_GT(moves.commands, 1u);
    // The last piece falls short by at most 63 steps per axis.
    EXPECT_LE(std::llabs(wantX - moves.x), 63);
    EXPECT_LE(std::llabs(wantY - moves.y), 63);
    // The tracked position must follow the steps really sent, not the target, or the next move
    // would start from the wrong place.
    EXPECT_EQ(stat.penX, static_cast<std::int32_t>(c.fromX + moves.x));
    EXPECT_EQ(stat.penY, static_cast<std::int32_t>(c.fromY + moves.y));
  }

  // A shift of 30,000,000 steps from pen 1 to pen 4, which still fits an int32.
  PlotStat& stat =
      prepare({.penX = 5, .penY = 6, .currentPen = 1, .penOffset = 1e7, .stepSizeX = 1});
  penplot::selectPen(4);
  const std::vector<std::uint8_t> out = testing_host::outputBytes();
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[0], 0x00);
  // The largest single move is 2097087 steps, so 30,000,000 take at least 15 commands. They must
  // lie between the pen-up and the two bytes of the pen selection.
  const LongMoves shift = readLongMoves(out, 1);
  EXPECT_GT(shift.commands, 1u);
  EXPECT_EQ(shift.x, 0);
  EXPECT_LE(std::llabs(-30000000 - shift.y), 63);
  ASSERT_EQ(shift.end + 2, out.size());
  EXPECT_EQ(out[shift.end], 0x02);
  EXPECT_EQ(out[shift.end + 1], 0x73);
  EXPECT_EQ(stat.penX, 5);
  EXPECT_EQ(stat.penY, 6);
}

TEST(PenSlots, EmptyListsAndUnusableSpacingsSendNothingOfTheirOwn) {
  PlotStat& stat = prepare({.penX = 4, .penY = 4});
  const PointList empty{0, nullptr};
  penplot::drawLineString(&empty);
  // If a negative count were taken as a real one, reading this point would send a move away from
  // (4, 4) and change penX to 1.
  PlotPoint poison{1, 1};
  const PointList negative{-3, &poison};
  penplot::drawLineString(&negative);
  penplot::drawLineString(nullptr);
  penplot::moveTo(nullptr);
  EXPECT_EQ(outputHex(), "");
  EXPECT_EQ(stat.penX, 4);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Spacing {
    double penOffset, stepSizeX;
  };
  // These spacings give a shift that is infinite, not a number or beyond int32; 1e12 from pen 1 to
  // 4 is -3e12 steps. The pen must still be selected, just without a shift.
  for (const Spacing s : {Spacing{100, 0}, Spacing{nan, 1}, Spacing{1, nan}, Spacing{inf, 1},
                          Spacing{1e12, 1}, Spacing{-1e12, 1}}) {
    prepare({.currentPen = 1, .penOffset = s.penOffset, .stepSizeX = s.stepSizeX});
    penplot::selectPen(4);
    EXPECT_EQ(outputHex(), "00 02 73") << s.penOffset << " / " << s.stepSizeX;
  }
}

}  // namespace
