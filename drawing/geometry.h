// Points and rectangles of the reader, in plotter units (1 unit = 0.025 mm) unless a comment
// says user units. The y axis points up.
#pragma once

namespace drawing {

struct Point2 {
  double x = 0.0;
  double y = 0.0;
};

inline Point2 operator+(Point2 a, Point2 b) {
  return {a.x + b.x, a.y + b.y};
}
inline Point2 operator-(Point2 a, Point2 b) {
  return {a.x - b.x, a.y - b.y};
}
inline Point2 operator*(Point2 a, double s) {
  return {a.x * s, a.y * s};
}
inline bool operator==(Point2 a, Point2 b) {
  return a.x == b.x && a.y == b.y;
}

// An axis-parallel rectangle, both edges included; empty when xMin > xMax or yMin > yMax.
struct Rect {
  double xMin = 0.0;
  double yMin = 0.0;
  double xMax = 0.0;
  double yMax = 0.0;

  bool empty() const { return xMin > xMax || yMin > yMax; }
  bool contains(Point2 p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
};

// The rectangle through both corners, whatever their order.
Rect rectThrough(Point2 a, Point2 b);
// The common part of two rectangles (empty when they do not meet).
Rect intersect(const Rect& a, const Rect& b);

}  // namespace drawing
