#include "long_drawing.h"

#include <cstdio>
#include <random>

namespace plotfile_test {

bool writeLongDrawing(const std::string& path, std::uint64_t bytes, std::uint32_t seed,
                      std::uint64_t pageBytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::mt19937 random(seed);
  auto upTo = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::uint64_t written = 0;
  std::uint64_t nextPage = pageBytes;
  char text[64];
  auto put = [&](const char* s, int n) {
    if (n > 0) written += std::fwrite(s, 1, static_cast<std::size_t>(n), file);
  };
  put("IN;SP1;", 7);
  int x = 5000, y = 4000;
  for (int stroke = 0; written < bytes; ++stroke) {
    put(text, std::snprintf(text, sizeof text, "SP%d;PU%d,%d;PD", 1 + stroke % 8, x, y));
    for (int i = 0; i < 40; ++i) {
      x = std::min(std::max(x + upTo(201) - 100, 0), 9000);
      y = std::min(std::max(y + upTo(201) - 100, 0), 8000);
      put(text, std::snprintf(text, sizeof text, i ? ",%d,%d" : "%d,%d", x, y));
    }
    put(";", 1);
    if (stroke % 7 == 0) put(text, std::snprintf(text, sizeof text, "CI%d;", 20 + upTo(300)));
    if (stroke % 11 == 0)
      put(text, std::snprintf(text, sizeof text, "PU;PD;PU%d,%d;PD;", x / 2, y / 2));
    if (stroke % 13 == 0) put(text, std::snprintf(text, sizeof text, "LBstroke %d\x03", stroke));
    if (pageBytes != 0 && written >= nextPage) {
      put("PG;", 3);
      nextPage += pageBytes;
    }
  }
  return std::fclose(file) == 0 && written >= bytes;
}

}  // namespace plotfile_test
