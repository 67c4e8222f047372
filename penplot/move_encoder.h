// The relative-move encoder: pure functions, bytes out, no I/O.
#pragma once

#include <cstdint>

#include "plotter_commands.h"

// One encoded relative move.
struct EncodedMove {
  enum class Form : std::uint8_t { NONE, SHORT, LONG };
  Form form = Form::NONE;
  std::int32_t pairCount = 0;   // LONG: n pairs
  std::int32_t length = 0;      // bytes used in `bytes`
  std::int32_t movedX = 0;      // the deltas that the stream really moves
  std::int32_t movedY = 0;
  std::uint8_t bytes[1 + 4 * kLongMaxPairs] = {};
};

// Encodes a move by (dx, dy) whose longer axis is at most kMaxSingleMove steps: nothing for a
// zero move, SHORT_MOVE up to 126 steps, else LONG_MOVE with n = m / 32,767 + 1 equal pairs,
// which falls short of the request by up to n - 1 steps per axis, toward zero.
// Larger moves must be split first (see MoveSplitter); given one, it encodes nothing.
EncodedMove encodeRelativeMove(std::int32_t dx, std::int32_t dy);

// Splits a move of any int64 length into pieces that each fit one command. Piece i of N heads
// for trunc(i x d / N) on each axis, so the pieces lie along the requested line; each piece is
// measured from where the pieces before it really ended, so no shortfall piles up. With N = 1
// the only piece is the whole move.
class MoveSplitter {
 public:
  MoveSplitter(std::int64_t dx, std::int64_t dy);
  std::int32_t pieceCount() const { return count_; }
  // The delta of piece `index` (1-based), given the distance already moved.
  void piece(std::int32_t index, std::int64_t movedX, std::int64_t movedY, std::int32_t& pieceX,
             std::int32_t& pieceY) const;

 private:
  std::int64_t dx_;
  std::int64_t dy_;
  std::int32_t count_;
};

// The compensation move (along Y) of a pen change from `currentPen` to `pen`:
// (currentPen - pen) x (penOffset / stepSizeX), truncated toward zero. Returns false when the
// result is not a finite number of steps that fits an int32; then no move is due.
bool penOffsetSteps(std::int32_t currentPen, std::int32_t pen, double penOffset, double stepSizeX,
                    std::int32_t& steps);
