/*
 * Builds one PCL escape sequence in the caller's buffer, with no bounds check of its own.
 */
#include "pcl_commands.h"

namespace rasterjet {

std::int32_t formatPclCommand(char* out, const PclNumberCommand& command, std::int32_t value) {
  std::int32_t n = 0;
  out[n++] = 0x1B;
  for (const char* g = command.group; *g != 0; ++g) out[n++] = *g;
  // The magnitude as unsigned, so that -2^31 has one too.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) {
    out[n++] = '-';
    magnitude = 0u - magnitude;
  }
  char digits[10];
  int count = 0;
  // Digits come lowest first (120 gives 0, 2, 1) and are copied out backwards; testing at the end
  // gives 0 its one digit.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) out[n++] = digits[--count];
  out[n++] = command.letter;
  out[n] = 0;
  return n;
}

}  // namespace rasterjet
