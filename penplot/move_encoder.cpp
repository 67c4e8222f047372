#include "move_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

std::int64_t magnitude(std::int64_t v) {
  return v < 0 ? -v : v;
}

void putInt16(std::uint8_t* out, std::int32_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  out[0] = static_cast<std::uint8_t>(u >> 8);
  out[1] = static_cast<std::uint8_t>(u);
}

// Each piece may fall short of its target by up to 63 steps (carried into the next piece) and
// the targets round by up to 1 step, so pieces aim at most this far to stay within one command.
constexpr std::int64_t kPieceSpan = kMaxSingleMove - kLongMaxPairs;

}  // namespace

EncodedMove encodeRelativeMove(std::int32_t dx, std::int32_t dy) {
  EncodedMove move;
  const std::int64_t m = std::max(magnitude(dx), magnitude(dy));
  // Nothing for a zero move, and nothing for one that no command can carry (the pair count
  // would overflow the command byte): MoveSplitter keeps its pieces within reach.
  if (m == 0 || m > kMaxSingleMove) return move;
  if (m <= kShortMoveLimit) {
    move.form = EncodedMove::Form::SHORT;
    move.bytes[0] = SHORT_MOVE;
    move.bytes[1] = static_cast<std::uint8_t>(dx);
    move.bytes[2] = static_cast<std::uint8_t>(dy);
    move.length = 3;
    move.movedX = dx;
    move.movedY = dy;
    return move;
  }
  const auto k = static_cast<std::int32_t>(m / kLongStepDivisor);
  const std::int32_t n = k + 1;
  const std::int32_t sx = dx / n;  // truncated toward zero; |sx| <= 32,766 because m < n x 32,767
  const std::int32_t sy = dy / n;
  move.form = EncodedMove::Form::LONG;
  move.pairCount = n;
  move.bytes[0] = static_cast<std::uint8_t>(LONG_MOVE | k);
  for (std::int32_t i = 0; i < n; ++i) {
    putInt16(&move.bytes[1 + 4 * i], sx);
    putInt16(&move.bytes[3 + 4 * i], sy);
  }
  move.length = 1 + 4 * n;
  move.movedX = n > 1 ? sx * n : dx;
  move.movedY = n > 1 ? sy * n : dy;
  return move;
}

MoveSplitter::MoveSplitter(std::int64_t dx, std::int64_t dy) : dx_(dx), dy_(dy), count_(1) {
  const std::int64_t m = std::max(magnitude(dx), magnitude(dy));
  if (m > kMaxSingleMove) count_ = static_cast<std::int32_t>((m + kPieceSpan - 1) / kPieceSpan);
}

void MoveSplitter::piece(std::int32_t index, std::int64_t movedX, std::int64_t movedY,
                         std::int32_t& pieceX, std::int32_t& pieceY) const {
  // |d| < 2^33 and index <= count_ < 2^12, so the products fit an int64.
  const std::int64_t targetX = dx_ * index / count_;
  const std::int64_t targetY = dy_ * index / count_;
  pieceX = static_cast<std::int32_t>(targetX - movedX);
  pieceY = static_cast<std::int32_t>(targetY - movedY);
}

bool penOffsetSteps(std::int32_t currentPen, std::int32_t pen, double penOffset, double stepSizeX,
                    std::int32_t& steps) {
  const double perPen = penOffset / stepSizeX;
  const double value = (static_cast<double>(currentPen) - static_cast<double>(pen)) * perPen;
  // Truncation toward zero must land in the int32 range: -2^31 - 1 < value < 2^31.
  if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0) return false;
  steps = static_cast<std::int32_t>(value);
  return true;
}
