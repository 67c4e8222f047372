// HATCH: its boundary paths (polylines, or edges: lines, arcs, elliptic arcs, splines) as
// loops, filled solid or with the entity's own pattern lines, islands by the even-odd rule.
#include <algorithm>
#include <cmath>

#include "curves.h"
#include "dash_pattern.h"
#include "entity_painter.h"
#include "polygon_fill.h"

namespace dxf {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// Reads the groups of a HATCH in order.
class Cursor {
 public:
  explicit Cursor(const Record& r) : g_(r.groups) {}
  bool more() const { return i_ < g_.size(); }
  int code() const { return more() ? g_[i_].code : -1; }
  // The next group when it has this code.
  bool take(int code, double& value) {
    if (code != this->code()) return false;
    value = realOf(g_[i_++]);
    return true;
  }
  double need(int code, double fallback = 0.0) {
    double v = fallback;
    if (!take(code, v)) ok = false;
    return v;
  }
  // Steps on to the next group of `code`; false when there is none.
  bool seek(int code) {
    while (more() && g_[i_].code != code) ++i_;
    return more();
  }
  void skip() { ++i_; }
  std::size_t left() const { return g_.size() - i_; }
  bool ok = true;
  bool clamped = false;  // a count was larger than the groups that follow it

 private:
  const std::vector<Group>& g_;
  std::size_t i_ = 0;
};

bool saneValue(double v) {
  return std::isfinite(v) && std::fabs(v) <= 1e12;
}

// The count of a repeated item, held to what the groups left could hold (a count beyond that
// marks the entity malformed).
std::size_t countOf(double value, std::size_t left, Cursor& cur) {
  if (!(value >= 0.0) || value > static_cast<double>(left)) {
    cur.clamped = true;
    return value > 0.0 ? left : 0;
  }
  return static_cast<std::size_t>(value);
}

}  // namespace

void EntityPainter::hatch(const Record& r, const PaintContext& c, const Style& s) {
  const Affine m = compose(c.toPlotter, ocsToWorld(r.point(210, {0, 0, 1})));
  const double elevation = r.point(10).z;
  const double scale = paperScale(m);
  const double tol = options_.tolerance;
  Cursor cur(r);
  std::vector<std::vector<Point3>> loops;
  if (cur.seek(91)) {
    const std::size_t paths = countOf(cur.need(91), cur.left(), cur);
    for (std::size_t p = 0; p < paths && cur.ok; ++p) {
      if (!cur.seek(92)) break;
      const auto flags = static_cast<std::int64_t>(cur.need(92));
      std::vector<Point3> loop;
      if (flags & 2) {
        double bulges = 0;
        double closed = 1;
        cur.take(72, bulges);
        cur.take(73, closed);
        const std::size_t n = countOf(cur.need(93), cur.left() / 2, cur);
        std::vector<Point3> vs;
        std::vector<double> bs;
        for (std::size_t k = 0; k < n && cur.ok; ++k) {
          const double x = cur.need(10);
          const double y = cur.need(20);
          double b = 0.0;
          cur.take(42, b);
          vs.push_back({x, y, elevation});
          bs.push_back(b);
        }
        if (!vs.empty()) loop.push_back(vs[0]);
        for (std::size_t k = 0; k < vs.size(); ++k) {
          if (k + 1 == vs.size() && closed == 0 && !(bs[k] != 0)) break;
          appendBulge(vs[k], vs[(k + 1) % vs.size()], saneValue(bs[k]) ? bs[k] : 0.0, scale, tol,
                      loop);
        }
      } else {
        const std::size_t edges = countOf(cur.need(93), cur.left(), cur);
        for (std::size_t e = 0; e < edges && cur.ok; ++e) {
          const auto type = static_cast<int>(cur.need(72));
          std::vector<Point3> piece;
          if (type == 1) {
            const double x0 = cur.need(10), y0 = cur.need(20), x1 = cur.need(11), y1 = cur.need(21);
            piece = {{x0, y0, elevation}, {x1, y1, elevation}};
          } else if (type == 2 || type == 3) {
            const double cx = cur.need(10), cy = cur.need(20);
            double mx = 0, my = 0;
            if (type == 3) {
              mx = cur.need(11);
              my = cur.need(21);
            }
            const double radius = cur.need(40);
            double start = cur.need(50);
            double end = cur.need(51);
            double ccw = 1;
            cur.take(73, ccw);
            if (!saneValue(radius) || !saneValue(start) || !saneValue(end)) {
              cur.ok = false;
              break;
            }
            // A clockwise edge keeps its angles as the counterclockwise arc between them
            // mirrored: drawn from -start to -end, clockwise.
            double sweep = std::fmod(end - start, 360.0);
            if (sweep <= 1e-9) sweep += 360.0;
            if (std::fabs(end - start) >= 360.0) sweep = 360.0;
            if (ccw == 0) {
              start = -start;
              sweep = -sweep;
            }
            if (type == 2) {
              appendArc({cx, cy, elevation}, radius, start * kDegree, sweep * kDegree, scale, tol,
                        piece);
            } else {
              // The parameter of an elliptic edge's angles: atan2 of the angle on the unit
              // circle scaled by the ratio.
              const Point3 major{mx, my, 0};
              const Point3 minor = Point3{-my, mx, 0} * radius;
              auto param = [&](double degrees) {
                const double a = degrees * kDegree;
                return std::atan2(std::sin(a) / (radius != 0 ? radius : 1.0), std::cos(a));
              };
              double t0 = param(start);
              double t1 = param(start + sweep);
              double dt = t1 - t0;
              if (sweep > 0) {
                while (dt <= 1e-12) dt += 2 * kPi;
              } else {
                while (dt >= -1e-12) dt -= 2 * kPi;
              }
              if (std::fabs(sweep) >= 360.0) dt = sweep > 0 ? 2 * kPi : -2 * kPi;
              appendEllipse({cx, cy, elevation}, major, minor, t0, dt, scale, tol, piece);
            }
          } else if (type == 4) {
            Nurbs n;
            n.degree = static_cast<int>(cur.need(94));
            double rational = 0, periodic = 0;
            cur.take(73, rational);
            cur.take(74, periodic);
            const std::size_t knots = countOf(cur.need(95), cur.left(), cur);
            const std::size_t control = countOf(cur.need(96), cur.left() / 2, cur);
            for (std::size_t k = 0; k < knots && cur.ok; ++k) n.knots.push_back(cur.need(40));
            for (std::size_t k = 0; k < control && cur.ok; ++k) {
              const double x = cur.need(10), y = cur.need(20);
              double w = 1.0;
              if (cur.take(42, w)) n.weights.push_back(w);
              n.control.push_back({x, y, elevation});
            }
            if (n.weights.size() != n.control.size()) n.weights.clear();
            double fits = 0;
            if (cur.take(97, fits)) {
              const std::size_t f = countOf(fits, cur.left() / 2, cur);
              std::vector<Point3> through;
              for (std::size_t k = 0; k < f && cur.ok; ++k) {
                const double x = cur.need(11), y = cur.need(21);
                through.push_back({x, y, elevation});
              }
              double skip = 0;
              if (cur.take(12, skip)) cur.take(22, skip);
              if (cur.take(13, skip)) cur.take(23, skip);
              if (n.control.empty()) appendThroughPoints(through, false, scale, tol, piece);
            }
            bool fine = true;
            for (const Point3& q : n.control) fine = fine && saneValue(q.x) && saneValue(q.y);
            for (double k : n.knots) fine = fine && saneValue(k);
            if (fine && !n.control.empty() && !appendNurbs(n, scale, tol, piece)) {
              piece = n.control;
            }
          } else {
            cur.ok = false;
          }
          // Edges follow on from each other; a piece that runs the other way is turned round.
          if (!piece.empty() && !loop.empty()) {
            const Point3 last = loop.back();
            if (length(piece.back() - last) < length(piece.front() - last) * 0.5) {
              std::reverse(piece.begin(), piece.end());
            }
          }
          loop.insert(loop.end(), piece.begin(), piece.end());
        }
      }
      loops.push_back(std::move(loop));
    }
  }
  if (!cur.ok || cur.clamped)
    warn(r, "its boundary paths are malformed: drawn as far as they could be read");
  for (const auto& loop : loops) {
    for (const Point3& q : loop) {
      if (!saneValue(q.x) || !saneValue(q.y)) {
        bad_ = true;
        return;
      }
    }
  }
  if (r.integer(70, 0) == 1) {
    fill(loops, m, s.width, false);
    return;
  }
  // Pattern lines: 53 angle, 43/44 base, 45/46 offset, 79 the count of dashes, 49 each.
  std::vector<drawing::Point2> pts;
  std::vector<std::size_t> starts;
  for (const auto& loop : loops) {
    if (loop.size() < 2) continue;
    starts.push_back(pts.size());
    for (const Point3& q : loop) pts.push_back(m.flat(q));
  }
  if (pts.size() < 3) return;
  Cursor lines(r);
  if (!lines.seek(78)) return;
  const std::size_t count = countOf(lines.need(78), lines.left(), lines);
  // Each span of a pattern line, dashed by the line's own dashes from where its line starts: the
  // base point, moved by the offset once for each line from it.
  struct SpanOut : drawing::SpanEmitter {
    explicit SpanOut(StrokeOutput& o) : out(o) {}
    void span(drawing::Point2 a, drawing::Point2 b) override {
      if (!dashes.solid()) {
        if ((b.x - a.x) * u.x + (b.y - a.y) * u.y < 0.0) std::swap(a, b);
        const double across = (a.x - anchor.x) * -u.y + (a.y - anchor.y) * u.x;
        const double step = offset.x * -u.y + offset.y * u.x;
        const double k = step != 0.0 ? std::round(across / step) : 0.0;
        const double phase =
            (a.x - anchor.x - k * offset.x) * u.x + (a.y - anchor.y - k * offset.y) * u.y;
        const drawing::Point2 p[2] = {a, b};
        if (dashPath(
                p, dashes, [&](std::span<const drawing::Point2> piece) { out.path(piece); },
                [&](drawing::Point2 at) { out.dot(at); }, phase)) {
          return;
        }
      }
      const drawing::Point2 p[2] = {a, b};
      out.path(p);
    }
    StrokeOutput& out;
    DashPattern dashes;
    drawing::Point2 anchor;
    drawing::Point2 u;       // along the lines, a unit vector
    drawing::Point2 offset;  // from one line to the next
  } spans(out_);
  for (std::size_t k = 0; k < count && lines.seek(53); ++k) {
    const double angle = lines.need(53);
    const double bx = lines.need(43), by = lines.need(44);
    const double ox = lines.need(45), oy = lines.need(46);
    if (!saneValue(angle) || !saneValue(bx) || !saneValue(by) || !saneValue(ox) || !saneValue(oy)) {
      continue;
    }
    const Point3 dir = m.turn({std::cos(angle * kDegree), std::sin(angle * kDegree), 0});
    const Point3 off = m.turn({ox, oy, 0});
    const double dl = std::hypot(dir.x, dir.y);
    if (!(dl > 0.0)) continue;
    const double spacing = std::fabs((off.x * -dir.y + off.y * dir.x) / dl);
    double dashCount = 0;
    lines.take(79, dashCount);
    spans.dashes = {};
    for (std::size_t d = 0; d < countOf(dashCount, lines.left(), lines) && lines.code() == 49;
         ++d) {
      const double e = lines.need(49) * dl;
      if (spans.dashes.elements.size() < 64 && std::isfinite(e)) {
        spans.dashes.elements.push_back(e);
        spans.dashes.total += std::fabs(e);
      }
    }
    if (!(spacing > 0.0) || !std::isfinite(spacing)) continue;
    drawing::HatchLines h;
    h.spacing = spacing;
    h.angleDegrees = std::atan2(dir.y, dir.x) / kDegree;
    h.anchor = m.flat({bx, by, elevation});
    h.alternate = spans.dashes.solid();
    spans.anchor = h.anchor;
    spans.u = {dir.x / dl, dir.y / dl};
    spans.offset = {off.x, off.y};
    drawing::hatchPolygon(pts, starts, drawing::FillRule::EVEN_ODD, h, spans);
  }
}

}  // namespace dxf
