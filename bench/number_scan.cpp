#include "number_scan.h"

#include <cstdio>
#include <vector>

namespace bench {

namespace {

constexpr std::size_t kPiece = 256 * 1024;

// Powers of ten for the digits after the point.
constexpr double kNegativePowers[] = {1.0,  1e-1, 1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                      1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};

}  // namespace

NumberScan scanNumbers(const std::string& path) {
  NumberScan scan;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return scan;
  std::vector<unsigned char> piece(kPiece);
  // The number being read goes on across pieces.
  bool open = false;
  bool negative = false;
  bool point = false;
  std::uint64_t mantissa = 0;
  int fraction = 0;
  auto close = [&] {
    double v = static_cast<double>(mantissa) * kNegativePowers[fraction < 16 ? fraction : 15];
    scan.sum += negative ? -v : v;
    ++scan.numbers;
    open = negative = point = false;
    mantissa = 0;
    fraction = 0;
  };
  for (;;) {
    const std::size_t got = std::fread(piece.data(), 1, piece.size(), file);
    if (got == 0) break;
    for (std::size_t i = 0; i < got; ++i) {
      const unsigned char c = piece[i];
      const unsigned digit = static_cast<unsigned>(c) - '0';
      if (digit < 10) {
        mantissa = mantissa * 10 + digit;
        fraction += point ? 1 : 0;
        open = true;
      } else if (c == '.' && !point) {
        point = true;
        open = true;
      } else {
        if (open) close();
        negative = c == '-';
      }
    }
  }
  if (open) close();
  scan.ok = std::ferror(file) == 0;
  std::fclose(file);
  return scan;
}

}  // namespace bench
