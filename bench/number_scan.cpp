#include "number_scan.h"

#include <charconv>

namespace bench {

double scanNumbers(std::string_view text) {
  double sum = 0.0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char c = *p;
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
      double v = 0.0;
      const auto [next, error] = std::from_chars(p + (c == '+'), end, v);
      if (error == std::errc() && next > p) {
        sum += v;
        p = next;
        continue;
      }
    }
    ++p;
  }
  return sum;
}

}  // namespace bench
