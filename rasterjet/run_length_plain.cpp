// The encoder one byte at a time: the current run's byte b and length n, n = 0 before the first
// byte; a run ends at the first byte that differs, at 256 bytes and at the end of the row.
#include "run_length.h"

namespace rasterjet {

void rleEncodeRowPlain(const std::uint8_t* source, std::uint8_t* destination, std::int32_t length,
                       std::int32_t* encodedLength) {
  std::int32_t written = 0;
  std::uint8_t b = 0;
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < length; ++i) {
    const std::uint8_t x = source[i];
    if (n > 0 && x == b && n < 256) {
      ++n;
    } else {
      if (n > 0) {
        destination[written++] = static_cast<std::uint8_t>(n - 1);
        destination[written++] = b;
      }
      b = x;
      n = 1;
    }
  }
  if (n > 0) {
    destination[written++] = static_cast<std::uint8_t>(n - 1);
    destination[written++] = b;
  }
  *encodedLength = written;
}

}  // namespace rasterjet
