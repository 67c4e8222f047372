#include "curves.h"

#include <algorithm>
#include <cmath>

namespace dxf {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

int chordsFor(double sweep, double radius, double paperScale, double tolerance) {
  const double r = std::fabs(radius) * paperScale;
  const double turn = std::min(std::fabs(sweep), 2 * kPi);
  if (!std::isfinite(r) || !std::isfinite(turn) || r <= 0.0 || turn <= 0.0) return 1;
  // A negative tolerance is relative: that fraction of the radius (a measuring reading, which
  // needs the extent only).
  const double tol = tolerance < 0.0 ? -tolerance * r : std::max(tolerance, 1e-3);
  double angle = tol >= r ? kPi / 2 : 2.0 * std::acos(1.0 - tol / r);
  angle = std::clamp(angle, 2 * kPi / kMaxChords, kPi / 4);
  const double n = std::ceil(turn / angle);
  return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxChords)));
}

namespace {
// Calls at(cos t, sin t) for t = start + sweep * i / n, i = 0..n: by turning a unit vector
// step by step, set exact again every 32 steps.
template <typename F>
void turnSteps(double start, double sweep, int n, F at) {
  const double step = sweep / n;
  const double cs = std::cos(step);
  const double sn = std::sin(step);
  double c = 1.0;
  double s = 0.0;
  // At a start of +0 the unit vector is (1, 0) already, as cos and sin give it.
  const bool startsAtZero = start == 0.0 && !std::signbit(start);
  for (int i = 0; i <= n; ++i) {
    if ((i % 32 == 0 || i == n) && !(i == 0 && startsAtZero)) {
      const double t = start + sweep * i / n;
      c = std::cos(t);
      s = std::sin(t);
    }
    at(c, s);
    const double next = c * cs - s * sn;
    s = s * cs + c * sn;
    c = next;
  }
}
}  // namespace

void appendArc(Point3 centre, double radius, double start, double sweep, double paperScale,
               double tolerance, std::vector<Point3>& out) {
  const int n = chordsFor(sweep, radius, paperScale, tolerance);
  if (out.empty()) out.reserve(static_cast<std::size_t>(n) + 1);
  turnSteps(start, sweep, n, [&](double c, double s) {
    out.push_back({centre.x + radius * c, centre.y + radius * s, centre.z});
  });
}

void appendEllipse(Point3 centre, Point3 major, Point3 minor, double start, double sweep,
                   double paperScale, double tolerance, std::vector<Point3>& out) {
  const double r = std::max(length(major), length(minor));
  const int n = chordsFor(sweep, r, paperScale, tolerance);
  turnSteps(start, sweep, n,
            [&](double c, double s) { out.push_back(centre + major * c + minor * s); });
}

void appendBulge(Point3 a, Point3 b, double bulge, double paperScale, double tolerance,
                 std::vector<Point3>& out) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double chord = std::hypot(dx, dy);
  if (!(std::fabs(bulge) > 1e-9) || !(chord > 0.0) || !std::isfinite(bulge)) {
    out.push_back(b);
    return;
  }
  bulge = std::clamp(bulge, -1e6, 1e6);
  const double sweep = 4.0 * std::atan(bulge);
  const double radius = chord * (1 + bulge * bulge) / (4 * std::fabs(bulge));
  // The centre lies off the chord's middle, to the left for a positive bulge.
  const double h = radius - std::fabs(bulge) * chord / 2.0;
  const double sign = bulge > 0 ? 1.0 : -1.0;
  const Point3 mid{(a.x + b.x) / 2, (a.y + b.y) / 2, a.z};
  const Point3 centre{mid.x - sign * h * dy / chord, mid.y + sign * h * dx / chord, a.z};
  const double start = std::atan2(a.y - centre.y, a.x - centre.x);
  std::vector<Point3> arc;
  appendArc(centre, radius, start, sweep, paperScale, tolerance, arc);
  for (std::size_t i = 1; i + 1 < arc.size(); ++i) out.push_back(arc[i]);
  out.push_back(b);
}

bool appendNurbs(const Nurbs& s, double paperScale, double tolerance, std::vector<Point3>& out) {
  const int p = s.degree;
  const std::size_t n = s.control.size();
  if (p < 1 || p > 11 || n < static_cast<std::size_t>(p) + 1 || n > kMaxSplinePoints) return false;
  std::vector<double> knots = s.knots;
  if (knots.size() != n + static_cast<std::size_t>(p) + 1) {
    // Missing or miscounted knots: a clamped uniform vector.
    knots.clear();
    for (int i = 0; i <= p; ++i) knots.push_back(0.0);
    for (std::size_t i = 1; i + p < n + 1; ++i) knots.push_back(static_cast<double>(i));
    for (int i = 0; i <= p; ++i) knots.push_back(static_cast<double>(n - p));
  }
  for (std::size_t i = 1; i < knots.size(); ++i) {
    if (!(knots[i] >= knots[i - 1])) return false;
  }
  const bool rational = s.weights.size() == n;
  const double t0 = knots[static_cast<std::size_t>(p)];
  const double t1 = knots[n];
  if (!(t1 > t0)) return false;
  // Pieces: by the length of the control polygon on paper, within the bound.
  double polygon = 0.0;
  for (std::size_t i = 1; i < n; ++i) polygon += length(s.control[i] - s.control[i - 1]);
  polygon *= paperScale;
  const double tol =
      tolerance < 0.0 ? std::max(-tolerance * polygon, 1e-3) : std::max(tolerance, 1e-3);
  double pieces = std::ceil(std::sqrt(polygon / tol) * 2.0) + static_cast<double>(n) * 2;
  if (!std::isfinite(pieces)) pieces = kMaxChords;
  const int count = static_cast<int>(std::clamp(pieces, 2.0, static_cast<double>(kMaxChords)));
  std::vector<double> wx(static_cast<std::size_t>(p) + 1);
  std::vector<Point3> d(static_cast<std::size_t>(p) + 1);
  std::size_t span = static_cast<std::size_t>(p);
  for (int i = 0; i <= count; ++i) {
    const double t = i == count ? t1 : t0 + (t1 - t0) * i / count;
    while (span + 1 < n && knots[span + 1] <= t) ++span;
    // de Boor in homogeneous coordinates.
    for (int j = 0; j <= p; ++j) {
      const std::size_t k = span - static_cast<std::size_t>(p) + static_cast<std::size_t>(j);
      const double w = rational ? s.weights[k] : 1.0;
      d[static_cast<std::size_t>(j)] = s.control[k] * w;
      wx[static_cast<std::size_t>(j)] = w;
    }
    for (int r = 1; r <= p; ++r) {
      for (int j = p; j >= r; --j) {
        const std::size_t k = span - static_cast<std::size_t>(p) + static_cast<std::size_t>(j);
        const double denom = knots[k + static_cast<std::size_t>(p - r) + 1] - knots[k];
        const double a = denom > 0.0 ? (t - knots[k]) / denom : 0.0;
        const auto jj = static_cast<std::size_t>(j);
        d[jj] = d[jj - 1] * (1 - a) + d[jj] * a;
        wx[jj] = wx[jj - 1] * (1 - a) + wx[jj] * a;
      }
    }
    const double w = wx[static_cast<std::size_t>(p)];
    out.push_back(w != 0.0 ? d[static_cast<std::size_t>(p)] * (1.0 / w)
                           : d[static_cast<std::size_t>(p)]);
  }
  return true;
}

void appendThroughPoints(const std::vector<Point3>& fit, bool closed, double paperScale,
                         double tolerance, std::vector<Point3>& out) {
  const std::size_t n = fit.size();
  if (n == 0) return;
  if (n < 3) {
    out.insert(out.end(), fit.begin(), fit.end());
    return;
  }
  auto at = [&](std::ptrdiff_t i) -> Point3 {
    const auto sn = static_cast<std::ptrdiff_t>(n);
    if (closed) return fit[static_cast<std::size_t>(((i % sn) + sn) % sn)];
    if (i < 0) return fit[0] * 2.0 - fit[1];
    if (i >= sn) return fit[n - 1] * 2.0 - fit[n - 2];
    return fit[static_cast<std::size_t>(i)];
  };
  const std::size_t segments = closed ? n : n - 1;
  const int perSegment = static_cast<int>(
      std::clamp(static_cast<double>(kMaxChords) / static_cast<double>(segments), 1.0, 32.0));
  (void)tolerance;
  (void)paperScale;
  out.push_back(fit[0]);
  for (std::size_t s = 0; s < segments; ++s) {
    const auto i = static_cast<std::ptrdiff_t>(s);
    const Point3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    for (int k = 1; k <= perSegment; ++k) {
      const double t = static_cast<double>(k) / perSegment;
      const double t2 = t * t, t3 = t2 * t;
      out.push_back((p1 * 2.0 + (p2 - p0) * t + (p0 * 2.0 - p1 * 5.0 + p2 * 4.0 - p3) * t2 +
                     (p1 * 3.0 - p0 - p2 * 3.0 + p3) * t3) *
                    0.5);
    }
  }
}

}  // namespace dxf
