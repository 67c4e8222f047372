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
  Box box{0, 0, 0, 0};
  if (!points.empty()) box = {points[0].x, points[0].y, points[0].x, points[0].y};
  for (const StepPoint& p : points) {
    box.x0 = std::min(box.x0, p.x);
    box.y0 = std::min(box.y0, p.y);
    box.x1 = std::max(box.x1, p.x);
    box.y1 = std::max(box.y1, p.y);
  }
  build(0, nodes_.size(), box);
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    place_[nodes_[i].id] = static_cast<std::uint32_t>(i);
}

void PointIndex::build(std::size_t lo, std::size_t hi, Box box) {
  while (lo < hi) {
    if (hi - lo <= kLeaf) {
      live_[lo] = static_cast<std::uint32_t>(hi - lo);
      return;
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    live_[mid] = static_cast<std::uint32_t>(hi - lo);
    // Split along the longer side, on the sheet, of the box that the splits above leave.
    const double spreadX = (static_cast<double>(box.x1) - box.x0) * metric_.stepX;
    const double spreadY = (static_cast<double>(box.y1) - box.y0) * metric_.stepY;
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
    const std::int32_t split = axis ? nodes_[mid].at.y : nodes_[mid].at.x;
    Box lower = box, upper = box;
    (axis ? lower.y1 : lower.x1) = split;
    (axis ? upper.y0 : upper.x0) = split;
    // The smaller side by recursion, the larger in the loop: the stack stays O(log n).
    if (mid - lo < hi - mid - 1) {
      build(lo, mid, lower);
      lo = mid + 1;
      box = upper;
    } else {
      build(mid + 1, hi, upper);
      hi = mid;
      box = lower;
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
  if (hi - lo <= kLeaf) {
    if (live_[lo] == 0) return;
    for (std::size_t i = lo; i < hi; ++i) {
      if (removed_[i]) continue;
      const double d = metric_.squared(p, nodes_[i].at);
      if (d < best) {
        best = d;
        found = nodes_[i].id;
      }
    }
    return;
  }
  const std::size_t mid = lo + (hi - lo) / 2;
  if (live_[mid] == 0) return;
  if (!removed_[mid]) {
    const double d = metric_.squared(p, nodes_[mid].at);
    if (d < best) {
      best = d;
      found = nodes_[mid].id;
    }
  }
  const double gap = axisGap(mid, p);
  if (gap < 0) {
    searchNearest(lo, mid, p, best, found);
    if (gap * gap < best) searchNearest(mid + 1, hi, p, best, found);
  } else {
    searchNearest(mid + 1, hi, p, best, found);
    if (gap * gap < best) searchNearest(lo, mid, p, best, found);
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
    if (hi - lo <= kLeaf) {
      --live_[lo];
      break;
    }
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

// The k nearest so far, nearest first: few enough for an insertion into an array.
struct PointIndex::NearestSet {
  std::size_t k = 0;
  std::size_t count = 0;
  double distance[PointIndex::kMaxNearest];
  std::uint32_t id[PointIndex::kMaxNearest];

  double worst() const {
    return count < k ? std::numeric_limits<double>::infinity() : distance[count - 1];
  }
  void offer(double d, std::uint32_t which) {
    if (d >= worst()) return;
    std::size_t at = count < k ? count++ : count - 1;
    while (at > 0 && distance[at - 1] > d) {
      distance[at] = distance[at - 1];
      id[at] = id[at - 1];
      --at;
    }
    distance[at] = d;
    id[at] = which;
  }
};

void PointIndex::searchAll(std::size_t lo, std::size_t hi, StepPoint p, NearestSet& set) const {
  while (lo < hi) {
    if (hi - lo <= kLeaf) {
      for (std::size_t i = lo; i < hi; ++i)
        set.offer(metric_.squared(p, nodes_[i].at), nodes_[i].id);
      return;
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    set.offer(metric_.squared(p, nodes_[mid].at), nodes_[mid].id);
    const double gap = axisGap(mid, p);
    // The near side by recursion, then the far side in the loop if it may hold a nearer point.
    if (gap < 0) {
      searchAll(lo, mid, p, set);
      if (gap * gap >= set.worst()) return;
      lo = mid + 1;
    } else {
      searchAll(mid + 1, hi, p, set);
      if (gap * gap >= set.worst()) return;
      hi = mid;
    }
  }
}

void PointIndex::leafMates(std::uint32_t id, std::vector<std::uint32_t>& out) const {
  if (id >= place_.size()) return;
  const std::size_t at = place_[id];
  std::size_t lo = 0, hi = nodes_.size();
  while (hi - lo > kLeaf) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (at == mid) {
      // A node: the leaves on either side of it are what lies nearest along its split.
      const std::size_t from = mid > kLeaf ? mid - kLeaf / 2 : 0;
      const std::size_t to = std::min(nodes_.size(), mid + 1 + kLeaf / 2);
      lo = from;
      hi = to;
      break;
    }
    if (at < mid) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  for (std::size_t i = lo; i < hi; ++i) {
    if (i != at) out.push_back(nodes_[i].id);
  }
}

void PointIndex::nearestAll(StepPoint p, std::size_t k, std::vector<std::uint32_t>& out) const {
  NearestSet set;
  set.k = std::min(k, kMaxNearest);
  if (set.k == 0) return;
  searchAll(0, nodes_.size(), p, set);
  out.insert(out.end(), set.id, set.id + set.count);
}

}  // namespace drawing
