// The pen plotter's command set. Every command starts with one command byte; numbers are two's
// complement, multi-byte numbers big-endian.
#pragma once

#include <cstdint>

enum PlotterCommand : std::uint8_t {
  PEN_UP = 0x00,
  PEN_DOWN = 0x01,
  SELECT_PEN = 0x02,  // + one byte: the low 8 bits of pen + kPenByteBias
  PROMPT = 0x03,      // operator prompt at the plotter
  BEGIN_PLOT = 0x06,
  END_PLOT = 0x0F,
  SHORT_MOVE = 0x20,  // + dx, dy: one signed byte each, -126..+126
  LONG_MOVE = 0x40,   // | (n - 1), n = 1..64; + n equal pairs of big-endian int16 sx, sy
};

inline constexpr std::uint8_t kPenByteBias = 0x6F;
inline constexpr std::int32_t kShortMoveLimit = 126;
inline constexpr std::int32_t kLongStepDivisor = 32767;   // k = m / 32767, n = k + 1 pairs
inline constexpr std::int32_t kLongStepLimit = 32766;     // largest step magnitude of a pair
inline constexpr std::int32_t kLongMaxPairs = 64;
inline constexpr std::uint8_t kLongPairCountMask = 0x3F;
// The longest move along the longer axis that one command can carry: 64 x 32,767 - 1.
inline constexpr std::int32_t kMaxSingleMove = kLongMaxPairs * kLongStepDivisor - 1;

// Prompt action codes of PlotStat's startAction, endAction and penChangeAction.
enum PromptActionCode : std::int32_t {
  PROMPT_AT_PLOTTER = 1,
  PROMPT_BEEP = 4,
};
inline constexpr std::int32_t kBeepKind = 2;
