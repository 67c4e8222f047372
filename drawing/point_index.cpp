#include "point_index.h"

#include <algorithm>
#include <limits>

namespace drawing {

PointIndex::PointIndex(std::span<const StepPoint> points, const StepMetric& metric)
    : metric_(metric),
      live_(points.size()),
      axis_(points.size()),
      removed_(points.size()),
      place_(points.size()) {
  nodes_.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    nodes_.push_back({points[i], static_cast<std::uint32_t>(i)});
  }
  build(0, nodes_.size());
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    place_[nodes_[i].id] = static_cast<std::uint32_t>(i);
}

void PointIndex::build(std::size_t lo, std::size_t hi) {
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    live_[mid] = static_cast<std::uint32_t>(hi - lo);
    // Split along the axis of the wider spread, on the sheet.
    std::int32_t x0 = std::numeric_limits<std::int32_t>::max(),
                 x1 = std::numeric_limits<std::int32_t>::min();
    std::int32_t y0 = x0, y1 = x1;
    for (std::size_t i = lo; i < hi; ++i) {
      x0 = std::min(x0, nodes_[i].at.x);
      x1 = std::max(x1, nodes_[i].at.x);
      y0 = std::min(y0, nodes_[i].at.y);
      y1 = std::max(y1, nodes_[i].at.y);
    }
    const double spreadX = (static_cast<double>(x1) - x0) * metric_.stepX;
    const double spreadY = (static_cast<double>(y1) - y0) * metric_.stepY;
    const std::uint8_t axis = spreadY > spreadX ? 1 : 0;
    axis_[mid] = axis;
    auto begin = nodes_.begin();
    std::nth_element(begin + static_cast<std::ptrdiff_t>(lo),
                     begin + static_cast<std::ptrdiff_t>(mid),
                     begin + static_cast<std::ptrdiff_t>(hi), [axis](const Node& a, const Node& b) {
                       const std::int32_t ka = axis ? a.at.y : a.at.x;
                       const std::int32_t kb = axis ? b.at.y : b.at.x;
                       return ka != kb ? ka < kb : a.id < b.id;
                     });
    // The smaller side by recursion, the larger in the loop: the stack stays O(log n).
    if (mid - lo < hi - mid - 1) {
      build(lo, mid);
      lo = mid + 1;
    } else {
      build(mid + 1, hi);
      hi = mid;
    }
  }
}

double PointIndex::axisGap(std::size_t node, StepPoint p) const {
  const Node& n = nodes_[node];
  return axis_[node] ? (static_cast<double>(p.y) - n.at.y) * metric_.stepY
                     : (static_cast<double>(p.x) - n.at.x) * metric_.stepX;
}

void PointIndex::searchNearest(std::size_t lo, std::size_t hi, StepPoint p, double& best,
                               std::uint32_t& found) const {
  if (lo >= hi) return;
  const std::size_t mid = lo + (hi - lo) / 2;
  if (live_[mid] == 0) return;
  if (!removed_[mid]) {
    const double d = metric_.squared(p, nodes_[mid].at);
    if (d < best || (d == best && nodes_[mid].id < found)) {
      best = d;
      found = nodes_[mid].id;
    }
  }
  const double gap = axisGap(mid, p);
  if (gap < 0) {
    searchNearest(lo, mid, p, best, found);
    if (gap * gap <= best) searchNearest(mid + 1, hi, p, best, found);
  } else {
    searchNearest(mid + 1, hi, p, best, found);
    if (gap * gap <= best) searchNearest(lo, mid, p, best, found);
  }
}

std::uint32_t PointIndex::nearest(StepPoint p) const {
  double best = std::numeric_limits<double>::infinity();
  std::uint32_t found = kNone;
  searchNearest(0, nodes_.size(), p, best, found);
  return found;
}

void PointIndex::remove(std::uint32_t id) {
  if (id >= place_.size()) return;
  const std::size_t at = place_[id];
  if (removed_[at]) return;
  removed_[at] = 1;
  std::size_t lo = 0, hi = nodes_.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    --live_[mid];
    if (at == mid) break;
    if (at < mid) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
}

void PointIndex::nearestAll(StepPoint p, std::size_t k, std::vector<std::uint32_t>& out) const {
  if (k == 0 || nodes_.empty()) return;
  // The k best so far, as a max-heap on distance.
  std::vector<std::pair<double, std::uint32_t>> heap;
  heap.reserve(k + 1);
  auto worst = [&] {
    return heap.size() < k ? std::numeric_limits<double>::infinity() : heap.front().first;
  };
  struct Range {
    std::size_t lo, hi;
  };
  // Depth-first, the near side first; the far side waits on the stack with its gap.
  std::vector<std::pair<Range, double>> stack;
  stack.push_back({{0, nodes_.size()}, 0.0});
  while (!stack.empty()) {
    const auto [range, gap2] = stack.back();
    stack.pop_back();
    if (range.lo >= range.hi || gap2 > worst()) continue;
    const std::size_t mid = range.lo + (range.hi - range.lo) / 2;
    const double d = metric_.squared(p, nodes_[mid].at);
    if (d < worst()) {
      heap.emplace_back(d, nodes_[mid].id);
      std::push_heap(heap.begin(), heap.end());
      if (heap.size() > k) {
        std::pop_heap(heap.begin(), heap.end());
        heap.pop_back();
      }
    }
    const double gap = axisGap(mid, p);
    const Range lower{range.lo, mid}, upper{mid + 1, range.hi};
    const double far = std::max(gap2, gap * gap);
    if (gap < 0) {
      stack.push_back({upper, far});
      stack.push_back({lower, gap2});
    } else {
      stack.push_back({lower, far});
      stack.push_back({upper, gap2});
    }
  }
  std::sort_heap(heap.begin(), heap.end());
  for (const auto& [d, id] : heap) out.push_back(id);
}

}  // namespace drawing
