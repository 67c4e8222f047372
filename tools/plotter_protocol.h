// The pen plotter's command stream as its readers see it (plotview, and the fuzz target's check
// of every write). Written out here, apart from the driver's own plotter_commands.h, so that a
// reader never checks the driver's bytes against the driver's own definitions.
//
// Every command starts with one command byte; numbers are two's complement, multi-byte numbers
// big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plotter_protocol {

constexpr std::uint8_t PEN_UP = 0x00;
constexpr std::uint8_t PEN_DOWN = 0x01;
constexpr std::uint8_t SELECT_PEN = 0x02;  // + the pen byte: pen + kPenByteBias, low 8 bits
constexpr std::uint8_t PROMPT = 0x03;
constexpr std::uint8_t BEGIN_PLOT = 0x06;
constexpr std::uint8_t END_PLOT = 0x0F;
constexpr std::uint8_t SHORT_MOVE = 0x20;       // + dx, dy: one signed byte each
constexpr std::uint8_t LONG_MOVE_FIRST = 0x40;  // 0x40 | (n - 1): n equal pairs of int16 sx, sy
constexpr std::uint8_t LONG_MOVE_LAST = 0x7F;
constexpr std::uint8_t kLongMovePairsMask = 0x3F;

constexpr std::uint8_t kPenByteBias = 0x6F;
constexpr int kShortLimit = 126;       // a SHORT_MOVE value's magnitude, at most
constexpr int kLongStepLimit = 32766;  // a LONG_MOVE step's magnitude, at most
constexpr std::size_t kLongMovePairsMax = 64;

constexpr bool isMove(std::uint8_t command) {
  return command == SHORT_MOVE || (command >= LONG_MOVE_FIRST && command <= LONG_MOVE_LAST);
}

// The commands of one byte and nothing after it.
constexpr bool isSingleByteCommand(std::uint8_t command) {
  return command == PEN_UP || command == PEN_DOWN || command == PROMPT || command == BEGIN_PLOT ||
         command == END_PLOT;
}

}  // namespace plotter_protocol
