// Points in space and the affine maps of a DXF drawing: an entity's object coordinate system
// (OCS, from its extrusion direction by the arbitrary axis algorithm), a block insert's
// placement, and the drawing unit to plotter units. Pure value types.
#pragma once

#include <cmath>

#include "geometry.h"

namespace dxf {

struct Point3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

inline Point3 operator+(Point3 a, Point3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Point3 operator-(Point3 a, Point3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Point3 operator*(Point3 a, double s) {
  return {a.x * s, a.y * s, a.z * s};
}
inline Point3 cross(Point3 a, Point3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Point3 a) {
  return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

// x' = m[0..2] . (x, y, z) + m[3], and so on for y' and z'.
struct Affine {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

  Point3 apply(Point3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
  }
  // The point as drawn: projected along z onto the plane of the sheet.
  drawing::Point2 flat(Point3 p) const {
    const Point3 q = apply(p);
    return {q.x, q.y};
  }
  // A direction (no translation).
  Point3 turn(Point3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
  // How much the map stretches a length at most in the plane of the sheet (for chord counts).
  double planeScale() const;
  // The sign of the map's determinant in the sheet's plane: negative when it mirrors.
  bool mirrors() const { return m[0][0] * m[1][1] - m[0][1] * m[1][0] < 0.0; }
  bool finite() const;
};

// a then b: the map p -> a(b(p)).
Affine compose(const Affine& a, const Affine& b);
Affine translation(Point3 t);
Affine scaling(double sx, double sy, double sz);
Affine rotationZ(double radians);
// The OCS of an extrusion direction (need not be of unit length): OCS to WCS. A zero or
// non-finite direction is taken as (0, 0, 1).
Affine ocsToWorld(Point3 extrusion);

}  // namespace dxf
