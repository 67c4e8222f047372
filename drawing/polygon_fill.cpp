#include "polygon_fill.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace drawing {
namespace {

// An edge in the frame where the hatch lines are horizontal, from its lower end up.
struct Edge {
  double yLow;
  double yHigh;
  double xLow;   // x at yLow
  double slope;  // dx / dy
  int winding;   // +1 for an edge that goes up, -1 down
};

struct Crossing {
  double x;
  int winding;
};

}  // namespace

double hatchPolygon(std::span<const Point2> points, std::span<const std::size_t> loopStarts,
                    FillRule rule, const HatchLines& lines, SpanEmitter& out) {
  // Quarter turns exactly, so that lines along an edge fall on the same side of it.
  const double turns = lines.angleDegrees / 90.0;
  double c = 0.0;
  double s = 0.0;
  if (turns == std::round(turns) && std::fabs(turns) < 1e9) {
    const long quarter = ((static_cast<long>(turns) % 4) + 4) % 4;
    const double cosines[4] = {1.0, 0.0, -1.0, 0.0};
    c = cosines[quarter];
    s = cosines[(quarter + 3) % 4];
  } else {
    const double angle = lines.angleDegrees * std::numbers::pi / 180.0;
    c = std::cos(angle);
    s = std::sin(angle);
  }
  // Into the frame of the lines (turned by -angle about the anchor) and back.
  auto toFrame = [&](Point2 p) {
    const Point2 d = p - lines.anchor;
    return Point2{d.x * c + d.y * s, -d.x * s + d.y * c};
  };
  auto fromFrame = [&](Point2 q) {
    return Point2{lines.anchor.x + q.x * c - q.y * s, lines.anchor.y + q.x * s + q.y * c};
  };

  std::vector<Edge> edges;
  double yMin = 0.0;
  double yMax = 0.0;
  bool any = false;
  for (std::size_t loop = 0; loop < loopStarts.size(); ++loop) {
    const std::size_t begin = loopStarts[loop];
    const std::size_t end = loop + 1 < loopStarts.size() ? loopStarts[loop + 1] : points.size();
    if (end <= begin + 1) continue;
    for (std::size_t i = begin; i < end; ++i) {
      const Point2 a = toFrame(points[i]);
      const Point2 b = toFrame(points[i + 1 < end ? i + 1 : begin]);
      if (!any) {
        yMin = yMax = a.y;
        any = true;
      }
      yMin = std::min({yMin, a.y, b.y});
      yMax = std::max({yMax, a.y, b.y});
      if (a.y == b.y) continue;
      const bool up = b.y > a.y;
      const Point2 low = up ? a : b;
      const Point2 high = up ? b : a;
      edges.push_back({low.y, high.y, low.x, (high.x - low.x) / (high.y - low.y), up ? 1 : -1});
    }
  }
  double spacing = lines.spacing > 0.0 && std::isfinite(lines.spacing) ? lines.spacing : 1.0;
  if (edges.empty()) return spacing;

  // Keep the work bounded: widen the spacing until the lines and crossings fit the limits.
  double extent = 0.0;
  for (const Edge& e : edges) extent += e.yHigh - e.yLow;
  const double need = std::max((yMax - yMin) / kMaxFillLines, extent / kMaxFillCrossings);
  if (spacing < need) spacing = need;
  if (!(spacing > 0.0)) return spacing;

  std::sort(edges.begin(), edges.end(),
            [](const Edge& a, const Edge& b) { return a.yLow < b.yLow; });
  const double firstLine = std::ceil(yMin / spacing);
  const double lastLine = std::floor(yMax / spacing);
  if (!(lastLine >= firstLine)) return spacing;
  // Counted in integers: far from the anchor, adding one line to a double may change nothing.
  const long lineCount = static_cast<long>(std::min(lastLine - firstLine, kMaxFillLines)) + 1;
  std::vector<const Edge*> active;
  std::vector<Crossing> crossings;
  std::vector<std::pair<double, double>> spans;
  std::size_t next = 0;
  for (long index = 0; index < lineCount; ++index) {
    const double y = (firstLine + static_cast<double>(index)) * spacing;
    while (next < edges.size() && edges[next].yLow <= y) active.push_back(&edges[next++]);
    // Half-open edges: an edge covers yLow <= y < yHigh.
    std::erase_if(active, [y](const Edge* e) { return e->yHigh <= y; });
    crossings.clear();
    for (const Edge* e : active) {
      if (e->yLow <= y) crossings.push_back({e->xLow + (y - e->yLow) * e->slope, e->winding});
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    const bool backwards = lines.alternate && (index % 2) == 1;
    auto emit = [&](double x0, double x1) {
      if (!(x1 > x0)) return;
      const Point2 a = fromFrame({x0, y});
      const Point2 b = fromFrame({x1, y});
      if (backwards) {
        out.span(b, a);
      } else {
        out.span(a, b);
      }
    };
    // Spans of one line, sent in the line's direction (reversed as a whole when backwards).
    spans.clear();
    if (rule == FillRule::EVEN_ODD) {
      for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
        spans.push_back({crossings[i].x, crossings[i + 1].x});
      }
    } else {
      int winding = 0;
      double start = 0.0;
      for (const Crossing& x : crossings) {
        const int before = winding;
        winding += x.winding;
        if (before == 0 && winding != 0) start = x.x;
        if (before != 0 && winding == 0) spans.push_back({start, x.x});
      }
    }
    if (backwards) std::reverse(spans.begin(), spans.end());
    for (const auto& [x0, x1] : spans) emit(x0, x1);
  }
  return spacing;
}

}  // namespace drawing
