#include "clip.h"

#include <algorithm>

namespace drawing {

// Liang-Barsky: the segment is a + t (b - a) for t in [0, 1]; each edge of the rectangle
// narrows the range of t.
bool clipSegment(Point2& a, Point2& b, const Rect& r, bool& cutStart, bool& cutEnd) {
  cutStart = false;
  cutEnd = false;
  if (r.empty()) return false;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  double t0 = 0.0;
  double t1 = 1.0;
  // p t <= q for each edge.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - r.xMin, r.xMax - a.x, a.y - r.yMin, r.yMax - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;  // parallel to this edge and outside it
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  if (t0 > 0.0) {
    cutStart = true;
    a = {a.x + t0 * dx, a.y + t0 * dy};
  }
  if (t1 < 1.0) {
    cutEnd = true;
    b = {b.x + (t1 - 1.0) * dx, b.y + (t1 - 1.0) * dy};
  }
  // Both ends inside exactly: rounding can leave an end a hair off an edge.
  auto onto = [&r](Point2 p) {
    return Point2{std::clamp(p.x, r.xMin, r.xMax), std::clamp(p.y, r.yMin, r.yMax)};
  };
  a = onto(a);
  b = onto(b);
  return true;
}

}  // namespace drawing
