#include "transform.h"

#include <algorithm>

namespace dxf {

double Affine::planeScale() const {
  const double a = std::hypot(m[0][0], m[1][0]);
  const double b = std::hypot(m[0][1], m[1][1]);
  const double c = std::hypot(m[0][2], m[1][2]);
  return std::max({a, b, c});
}

bool Affine::finite() const {
  for (const auto& row : m) {
    for (double v : row) {
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

Affine compose(const Affine& a, const Affine& b) {
  Affine r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      double v = j == 3 ? a.m[i][3] : 0.0;
      for (int k = 0; k < 3; ++k) v += a.m[i][k] * b.m[k][j];
      r.m[i][j] = v;
    }
  }
  return r;
}

Affine translation(Point3 t) {
  Affine r;
  r.m[0][3] = t.x;
  r.m[1][3] = t.y;
  r.m[2][3] = t.z;
  return r;
}

Affine scaling(double sx, double sy, double sz) {
  Affine r;
  r.m[0][0] = sx;
  r.m[1][1] = sy;
  r.m[2][2] = sz;
  return r;
}

Affine rotationZ(double radians) {
  Affine r;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  r.m[0][0] = c;
  r.m[0][1] = -s;
  r.m[1][0] = s;
  r.m[1][1] = c;
  return r;
}

Affine ocsToWorld(Point3 n) {
  const double len = length(n);
  if (!(len > 0.0) || !std::isfinite(len)) return Affine{};
  n = n * (1.0 / len);
  if (std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && n.z > 0) return Affine{};
  const double limit = 1.0 / 64.0;
  Point3 ax =
      std::fabs(n.x) < limit && std::fabs(n.y) < limit ? cross({0, 1, 0}, n) : cross({0, 0, 1}, n);
  ax = ax * (1.0 / length(ax));
  Point3 ay = cross(n, ax);
  ay = ay * (1.0 / length(ay));
  Affine r;
  r.m[0][0] = ax.x;
  r.m[1][0] = ax.y;
  r.m[2][0] = ax.z;
  r.m[0][1] = ay.x;
  r.m[1][1] = ay.y;
  r.m[2][1] = ay.z;
  r.m[0][2] = n.x;
  r.m[1][2] = n.y;
  r.m[2][2] = n.z;
  return r;
}

}  // namespace dxf
