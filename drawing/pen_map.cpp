#include "pen_map.h"

namespace drawing {

namespace {

int distance2(Rgb a, Rgb b) {
  const int dr = a.r - b.r;
  const int dg = a.g - b.g;
  const int db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

int nearestPen(Rgb colour, const std::array<Rgb, 8>& pens) {
  int best = 0;
  int bestDistance = distance2(colour, {255, 255, 255});  // the paper
  for (int i = 0; i < 8; ++i) {
    const int d = distance2(colour, pens[static_cast<std::size_t>(i)]);
    if (d < bestDistance) {
      best = i + 1;
      bestDistance = d;
    }
  }
  return best;
}

int penByNumber(int pen) {
  return pen <= 0 ? 0 : (pen - 1) % 8 + 1;
}

}  // namespace drawing
