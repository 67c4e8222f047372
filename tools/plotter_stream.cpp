#include "plotter_stream.h"

#include "number_text.h"

namespace plotview {
namespace {

// Command bytes of the stream.
constexpr std::uint8_t PEN_UP = 0x00;
constexpr std::uint8_t PEN_DOWN = 0x01;
constexpr std::uint8_t SELECT_PEN = 0x02;
constexpr std::uint8_t PROMPT = 0x03;
constexpr std::uint8_t BEGIN_PLOT = 0x06;
constexpr std::uint8_t END_PLOT = 0x0F;
constexpr std::uint8_t SHORT_MOVE = 0x20;
constexpr std::uint8_t LONG_MOVE_FIRST = 0x40;
constexpr std::uint8_t LONG_MOVE_LAST = 0x7F;
constexpr std::uint8_t kPenByteBias = 0x6F;
constexpr int kShortLimit = 126;
constexpr int kLongStepLimit = 32766;

std::int32_t int16At(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
}

}  // namespace

bool simulate(const std::uint8_t* data, std::size_t size, Simulation& sim, StreamError& error) {
  // Carriage moves since the last command that was not a move: a pen change absorbs them.
  std::int64_t pendingX = 0;
  std::int64_t pendingY = 0;
  auto failAt = [&](std::size_t offset, std::string message) {
    error.offset = offset;
    error.message = std::move(message);
    return false;
  };
  auto move = [&](std::int64_t dx, std::int64_t dy) {
    if (sim.penDown && (dx != 0 || dy != 0)) {
      sim.segments.push_back({sim.pen, sim.x, sim.y, sim.x + dx, sim.y + dy});
    }
    sim.x += dx;
    sim.y += dy;
    pendingX += dx;
    pendingY += dy;
  };

  std::size_t i = 0;
  while (i < size) {
    const std::size_t at = i;
    const std::uint8_t command = data[i++];
    ++sim.commands;
    const bool isMove =
        command == SHORT_MOVE || (command >= LONG_MOVE_FIRST && command <= LONG_MOVE_LAST);
    if (command == SELECT_PEN) {
      if (i >= size) return failAt(at, "SELECT_PEN without its pen byte");
      sim.pen = static_cast<std::uint8_t>(data[i++] - kPenByteBias);
      sim.x -= pendingX;
      sim.y -= pendingY;
      sim.shiftX += pendingX;
      sim.shiftY += pendingY;
    } else if (command == SHORT_MOVE) {
      if (size - i < 2) return failAt(at, "SHORT_MOVE cut short");
      const int dx = static_cast<std::int8_t>(data[i]);
      const int dy = static_cast<std::int8_t>(data[i + 1]);
      if (dx < -kShortLimit || dx > kShortLimit) return failAt(i, "SHORT_MOVE dx out of range");
      if (dy < -kShortLimit || dy > kShortLimit) return failAt(i + 1, "SHORT_MOVE dy out of range");
      i += 2;
      move(dx, dy);
    } else if (isMove) {
      const std::size_t pairs = static_cast<std::size_t>(command - LONG_MOVE_FIRST) + 1;
      if (size - i < 4 * pairs) return failAt(at, "LONG_MOVE cut short");
      const std::int32_t sx = int16At(&data[i]);
      const std::int32_t sy = int16At(&data[i + 2]);
      if (sx < -kLongStepLimit || sx > kLongStepLimit) return failAt(i, "LONG_MOVE step too large");
      if (sy < -kLongStepLimit || sy > kLongStepLimit) {
        return failAt(i + 2, "LONG_MOVE step too large");
      }
      for (std::size_t p = 1; p < pairs; ++p) {
        for (std::size_t b = 0; b < 4; ++b) {
          if (data[i + 4 * p + b] != data[i + b]) {
            return failAt(i + 4 * p + b, "LONG_MOVE pairs differ");
          }
        }
      }
      i += 4 * pairs;
      move(static_cast<std::int64_t>(pairs) * sx, static_cast<std::int64_t>(pairs) * sy);
    } else if (command == PEN_UP) {
      sim.penDown = false;
    } else if (command == PEN_DOWN) {
      sim.penDown = true;
    } else if (command == PROMPT) {
      ++sim.prompts;
    } else if (command == BEGIN_PLOT) {
      ++sim.plotsBegun;
      sim.x = 0;
      sim.y = 0;
      sim.penDown = false;
    } else if (command == END_PLOT) {
      ++sim.plotsEnded;
    } else {
      return failAt(at, "unknown command byte " + textnum::hex(command, 2));
    }
    if (!isMove) {
      pendingX = 0;
      pendingY = 0;
    }
  }
  return true;
}

}  // namespace plotview
