/*
 * Checks a plotter command stream one write at a time and gathers its commands. read() acts on
 * state_, which tells what the next piece has to be, and the other members carry a half-read move
 * from one call to the next. Finished moves go through addMove(), which folds neighbours into one
 * sum; a long move must first pass finishLongMove(). A rejected piece does not reset state_, so
 * clear() is the way to start afresh.
 */
#include "pen_pieces.h"

#include <algorithm>
#include <cstdio>

namespace penpieces {
namespace {

using namespace plotter_protocol;

std::int64_t magnitude(std::int64_t v) {
  return v < 0 ? -v : v;
}

// The high byte comes first, and the cast to int16 restores the sign: FF FE gives -2.
std::int32_t int16At(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] << 8 | p[1]));
}

}  // namespace

// The values of a half-read move can stay, because read() sets each of them again before it is
// used.
void PieceReader::clear() {
  state_ = State::COMMAND;
  commands_.clear();
  pieces_ = 0;
}

bool PieceReader::fail(const char* what, const std::uint8_t* data, std::size_t size,
                       std::string& error) {
  error = std::string(what) + " at piece " + std::to_string(pieces_) + " (" + std::to_string(size) +
          " bytes:";
  for (std::size_t i = 0; i < size && i < 8; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", data[i]);
    error += hex;
  }
  error += size > 8 ? " ...)" : ")";
  return false;
}

void PieceReader::addMove(std::int64_t dx, std::int64_t dy) {
  if (commands_.empty() || !commands_.back().isMove()) commands_.push_back({Command::MOVES});
  commands_.back().dx += dx;
  commands_.back().dy += dy;
}

bool PieceReader::finishLongMove(std::string& error) {
  const std::int64_t m = std::max(magnitude(sx_), magnitude(sy_));
  const std::uint8_t none = 0;
  // A two-byte step can be anything from -32768 to 32767, so this turns away 32767, -32767 and
  // -32768.
  if (magnitude(sx_) > kLongStepLimit || magnitude(sy_) > kLongStepLimit) {
    return fail("a LONG_MOVE step of more than 32,766", &none, 0, error);
  }
  // The encoder's n is m / 32,767 + 1 for the requested m, and the step is m / n: a single
  // pair carries at least 127 steps, and n pairs at least what n - 1 pairs could not.
  if (pairs_ == 1 && m < 127)
    return fail("a LONG_MOVE that a SHORT_MOVE could carry", &none, 0, error);
  // The division rounds down: for 2 pairs the least step is 32767 / 2 = 16383, just what the
  // encoder makes of a distance of 32,767, and 16382 is refused.
  if (pairs_ > 1 && m < static_cast<std::int64_t>(32767 * (pairs_ - 1) / pairs_)) {
    return fail("a LONG_MOVE of more pairs than its distance needs", &none, 0, error);
  }
  addMove(static_cast<std::int64_t>(pairs_) * sx_, static_cast<std::int64_t>(pairs_) * sy_);
  state_ = State::COMMAND;
  return true;
}

bool PieceReader::read(const std::uint8_t* data, std::size_t size, std::string& error) {
  ++pieces_;
  if (size == 0) return fail("an empty write", data, size, error);
  switch (state_) {
    case State::COMMAND: {
      const std::uint8_t code = data[0];
      if (code == SELECT_PEN) {
        if (size != 2) return fail("SELECT_PEN not as one two-byte write", data, size, error);
        Command select{code};
        select.penByte = data[1];
        commands_.push_back(select);
        return true;
      }
      if (isMove(code)) {
        if (size != 1)
          return fail("a move's command byte not a write of its own", data, size, error);
        if (code == SHORT_MOVE) {
          state_ = State::SHORT_DX;
        } else {
          // The masked bits hold the count less one, so 0 stands for one pair and no command can
          // announce none.
          pairs_ = (code & kLongMovePairsMask) + 1u;
          pairsRead_ = 0;
          state_ = State::LONG_X;
        }
        return true;
      }
      if (!isSingleByteCommand(code)) return fail("an unknown command byte", data, size, error);
      if (size != 1) return fail("a single-byte command not a write of its own", data, size, error);
      commands_.push_back({code});
      return true;
    }
    case State::SHORT_DX:
    case State::SHORT_DY: {
      if (size != 1) return fail("SHORT_MOVE's dx or dy not a one-byte write", data, size, error);
      const std::int32_t v = static_cast<std::int8_t>(data[0]);
      if (magnitude(v) > kShortLimit)
        return fail("a SHORT_MOVE value outside -126..126", data, size, error);
      if (state_ == State::SHORT_DX) {
        shortDx_ = v;
        state_ = State::SHORT_DY;
        return true;
      }
      // This has to wait until both values are in, since either one alone may be 0.
      if (shortDx_ == 0 && v == 0) return fail("a SHORT_MOVE of (0, 0)", data, size, error);
      addMove(shortDx_, v);
      state_ = State::COMMAND;
      return true;
    }
    case State::LONG_X:
    case State::LONG_Y: {
      if (size != 2) return fail("LONG_MOVE's sx or sy not a two-byte write", data, size, error);
      const std::int32_t v = int16At(data);
      if (state_ == State::LONG_X) {
        pairX_ = v;
        state_ = State::LONG_Y;
        return true;
      }
      if (pairsRead_ == 0) {
        sx_ = pairX_;
        sy_ = v;
      } else if (pairX_ != sx_ || v != sy_) {
        return fail("LONG_MOVE pairs that differ", data, size, error);
      }
      ++pairsRead_;
      state_ = State::LONG_X;
      // finishLongMove() runs only after the last pair, and only its success takes state_ back to
      // COMMAND, so atCommandEnd() stays false between pairs.
      return pairsRead_ < pairs_ || finishLongMove(error);
    }
  }
  return false;
}

}  // namespace penpieces
