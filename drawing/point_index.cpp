#include "point_index.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "radix_sort.h"

namespace drawing {

PointIndex::PointIndex(std::span<const StepPoint> points, const StepMetric& metric, Queries queries)
    : metric_(metric),
      ids_(points.size()),
      place_(points.size()),
      removed_(points.size()),
      livePoints_(points.size()) {
  // The points in order of position, to group those on one: nodes_ first carry the group's
  // start in `live` and its size in `liveHere`.
  // (In linear time: the positions as one key, x above y, in a stable radix sort of the points
  // given in order, so that those on one position stay in order of their number.)
  {
    std::vector<KeyedValue> sorted(points.size());
    if (!points.empty()) {
      std::int32_t x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
      for (const StepPoint& p : points) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
      }
      const unsigned yBits =
          bitsFor(static_cast<std::uint64_t>(static_cast<std::int64_t>(y1) - y0));
      const unsigned xBits =
          bitsFor(static_cast<std::uint64_t>(static_cast<std::int64_t>(x1) - x0));
      for (std::uint32_t i = 0; i < sorted.size(); ++i) {
        const std::uint64_t ux =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(points[i].x) - x0);
        const std::uint64_t uy =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(points[i].y) - y0);
        sorted[i] = {ux << yBits | uy, i};
      }
      radixSortByKey(sorted, xBits + yBits);
    }
    for (std::uint32_t i = 0; i < sorted.size();) {
      const std::uint64_t key = sorted[i].key;
      std::uint32_t j = i;
      for (; j < sorted.size() && sorted[j].key == key; ++j) ids_[j] = sorted[j].value;
      nodes_.push_back({points[sorted[i].value], j - i, i});
      i = j;
    }
  }
  const std::size_t n = nodes_.size();
  axis_.assign(n, 0);
  Box box{0, 0, 0, 0};
  if (n > 0) box = {nodes_[0].at.x, nodes_[0].at.y, nodes_[0].at.x, nodes_[0].at.y};
  for (const Node& node : nodes_) {
    box.x0 = std::min(box.x0, node.at.x);
    box.y0 = std::min(box.y0, node.at.y);
    box.x1 = std::max(box.x1, node.at.x);
    box.y1 = std::max(box.y1, node.at.y);
  }
  // The tree moves the positions about; their groups go with them.
  first_.resize(n);
  count_.resize(n);
  if (queries == Queries::NEAREST_ONLY && n > kLeaf) {
    Presorted work;
    work.byX.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) work.byX[i] = i;  // nodes_ are in order along x
    {
      // Stable, from the order along x: along y, then x.
      std::vector<KeyedValue> alongY(n);
      const unsigned yBits =
          bitsFor(static_cast<std::uint64_t>(static_cast<std::int64_t>(box.y1) - box.y0));
      for (std::uint32_t i = 0; i < n; ++i) {
        alongY[i] = {static_cast<std::uint64_t>(static_cast<std::int64_t>(nodes_[i].at.y) - box.y0),
                     i};
      }
      radixSortByKey(alongY, yBits);
      work.byY.resize(n);
      for (std::uint32_t i = 0; i < n; ++i) work.byY[i] = alongY[i].value;
    }
    work.spare.resize(n + 1);  // one more: the partition may write one past a range
    work.at.resize(n);
    work.live.resize(n);
    work.side.resize(n);
    buildPresorted(work, 0, n, box);
    std::vector<Node> placed(n);
    for (std::size_t i = 0; i < n; ++i) {
      const Node& group = nodes_[work.at[i]];
      placed[i] = {group.at, group.liveHere, work.live[i]};
      first_[i] = group.live;
      count_[i] = group.liveHere;
    }
    nodes_.swap(placed);
  } else {
    build(0, n, box);
  }
  cursor_ = first_;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::uint32_t k = 0; k < count_[i]; ++k) {
      place_[ids_[first_[i] + k]] = static_cast<std::uint32_t>(i);
    }
  }
}

void PointIndex::build(std::size_t lo, std::size_t hi, Box box) {
  while (lo < hi) {
    if (hi - lo <= kLeaf) {
      for (std::size_t i = lo; i < hi; ++i) {
        settle(i);
        nodes_[i].live = 0;  // a leaf's count is kept at lo alone
      }
      nodes_[lo].live = static_cast<std::uint32_t>(hi - lo);
      return;
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    // Split along the longer side, on the sheet, of the box that the splits above leave.
    const std::uint8_t axis = splitAxis(box);
    axis_[mid] = axis;
    auto begin = nodes_.begin();
    std::nth_element(begin + static_cast<std::ptrdiff_t>(lo),
                     begin + static_cast<std::ptrdiff_t>(mid),
                     begin + static_cast<std::ptrdiff_t>(hi), [axis](const Node& a, const Node& b) {
                       return axis ? std::tie(a.at.y, a.at.x) < std::tie(b.at.y, b.at.x)
                                   : std::tie(a.at.x, a.at.y) < std::tie(b.at.x, b.at.y);
                     });
    settle(mid);
    nodes_[mid].live = static_cast<std::uint32_t>(hi - lo);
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

void PointIndex::settle(std::size_t node) {
  first_[node] = nodes_[node].live;
  count_[node] = nodes_[node].liveHere;
}

std::uint8_t PointIndex::splitAxis(Box box) const {
  const double spreadX = (static_cast<double>(box.x1) - box.x0) * metric_.stepX;
  const double spreadY = (static_cast<double>(box.y1) - box.y0) * metric_.stepY;
  return spreadY > spreadX ? 1 : 0;
}

void PointIndex::buildPresorted(Presorted& w, std::size_t lo, std::size_t hi, Box box) {
  while (lo < hi) {
    if (hi - lo <= kLeaf) {
      for (std::size_t i = lo; i < hi; ++i) {
        w.at[i] = w.byX[i];
        w.live[i] = 0;  // a leaf's count is kept at lo alone
      }
      w.live[lo] = static_cast<std::uint32_t>(hi - lo);
      return;
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::uint8_t axis = splitAxis(box);
    axis_[mid] = axis;
    // The range in order along the axis splits at its middle; the order along the other axis
    // is split in the same two, each kept in order, without a branch on the side.
    std::uint32_t* along = axis ? w.byY.data() : w.byX.data();
    std::uint32_t* other = axis ? w.byX.data() : w.byY.data();
    const std::uint32_t median = along[mid];
    w.at[mid] = median;
    w.live[mid] = static_cast<std::uint32_t>(hi - lo);
    for (std::size_t k = lo; k < mid; ++k) w.side[along[k]] = 0;
    for (std::size_t k = mid + 1; k < hi; ++k) w.side[along[k]] = 1;
    w.side[median] = 2;
    std::uint32_t* spare = w.spare.data();
    std::size_t lower = lo, upper = mid + 1;
    for (std::size_t k = lo; k < hi; ++k) {
      const std::uint32_t id = other[k];
      const std::uint8_t side = w.side[id];
      spare[lower] = id;  // kept where it is on this side; else written over (or at mid)
      spare[upper] = id;  // the same (or one past the range, once the upper side is full)
      lower += side == 0;
      upper += side == 1;
    }
    std::copy(spare + lo, spare + mid, other + lo);
    std::copy(spare + mid + 1, spare + hi, other + mid + 1);
    const std::int32_t split = axis ? nodes_[median].at.y : nodes_[median].at.x;
    Box lowerBox = box, upperBox = box;
    (axis ? lowerBox.y1 : lowerBox.x1) = split;
    (axis ? upperBox.y0 : upperBox.x0) = split;
    if (mid - lo < hi - mid - 1) {
      buildPresorted(w, lo, mid, lowerBox);
      lo = mid + 1;
      box = upperBox;
    } else {
      buildPresorted(w, mid + 1, hi, upperBox);
      hi = mid;
      box = lowerBox;
    }
  }
}

double PointIndex::axisGap(std::size_t node, StepPoint p) const {
  const Node& n = nodes_[node];
  return axis_[node] ? (static_cast<double>(p.y) - n.at.y) * metric_.stepY
                     : (static_cast<double>(p.x) - n.at.x) * metric_.stepX;
}

std::size_t PointIndex::searchNearest(StepPoint p) const {
  // Depth first, the near side of each split before the far side, the far sides waiting on a
  // stack of their own (one a level: the ranges halve, so 32 levels at most below the root).
  struct Far {
    std::size_t lo, hi;
    double gap2;
  };
  Far waiting[64];
  std::size_t depth = 0;
  double best = std::numeric_limits<double>::infinity();
  std::size_t found = nodes_.size();
  auto offer = [&](std::size_t i) {
    const double d = metric_.squared(p, nodes_[i].at);
    if (d < best || (d == best && firstLive(i) < firstLive(found))) {
      best = d;
      found = i;
    }
  };
  std::size_t lo = 0, hi = nodes_.size();
  for (;;) {
    while (lo < hi) {
      if (hi - lo <= kLeaf) {
        if (nodes_[lo].live != 0) {
          for (std::size_t i = lo; i < hi; ++i) {
            if (nodes_[i].liveHere != 0) offer(i);
          }
        }
        break;
      }
      const std::size_t mid = lo + (hi - lo) / 2;
      const Node& node = nodes_[mid];
      if (node.live == 0) break;
      if (node.liveHere != 0) offer(mid);
      const double gap = axisGap(mid, p);
      // The far side only if it may hold a point as near (one as near may come first).
      if (gap < 0) {
        waiting[depth++] = {mid + 1, hi, gap * gap};
        hi = mid;
      } else {
        waiting[depth++] = {lo, mid, gap * gap};
        lo = mid + 1;
      }
    }
    for (;;) {
      if (depth == 0) return found;
      const Far& far = waiting[--depth];
      if (far.gap2 > best) continue;
      lo = far.lo;
      hi = far.hi;
      break;
    }
  }
}

std::uint32_t PointIndex::firstLive(std::size_t node) const {
  if (node >= nodes_.size()) return kNone;
  std::uint32_t& at = cursor_[node];
  while (removed_[ids_[at]]) ++at;
  return ids_[at];
}

std::uint32_t PointIndex::nearest(StepPoint p) const {
  const std::size_t found = searchNearest(p);
  if (found == nodes_.size()) return kNone;
  return firstLive(found);
}

void PointIndex::takeOut(std::size_t node) {
  std::size_t lo = 0, hi = nodes_.size();
  while (lo < hi) {
    if (hi - lo <= kLeaf) {
      --nodes_[lo].live;
      return;
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    --nodes_[mid].live;
    if (node == mid) return;
    if (node < mid) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
}

void PointIndex::remove(std::uint32_t id) {
  if (id >= removed_.size() || removed_[id]) return;
  removed_[id] = 1;
  --livePoints_;
  const std::size_t node = place_[id];
  if (--nodes_[node].liveHere == 0) takeOut(node);
}

// The k nearest positions so far, nearest first: few enough for an insertion into an array.
struct PointIndex::NearestSet {
  std::size_t k = 0;
  std::size_t count = 0;
  double distance[kMaxNearest];
  std::uint32_t node[kMaxNearest];

  double worst() const {
    return count < k ? std::numeric_limits<double>::infinity() : distance[count - 1];
  }
  void offer(double d, std::uint32_t which) {
    if (d >= worst()) return;
    std::size_t at = count < k ? count++ : count - 1;
    while (at > 0 && distance[at - 1] > d) {
      distance[at] = distance[at - 1];
      node[at] = node[at - 1];
      --at;
    }
    distance[at] = d;
    node[at] = which;
  }
};

void PointIndex::searchAll(std::size_t lo, std::size_t hi, StepPoint p, NearestSet& set) const {
  while (lo < hi) {
    if (hi - lo <= kLeaf) {
      for (std::size_t i = lo; i < hi; ++i) {
        set.offer(metric_.squared(p, nodes_[i].at), static_cast<std::uint32_t>(i));
      }
      return;
    }
    const std::size_t mid = lo + (hi - lo) / 2;
    set.offer(metric_.squared(p, nodes_[mid].at), static_cast<std::uint32_t>(mid));
    const double gap = axisGap(mid, p);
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

void PointIndex::nearestAll(StepPoint p, std::size_t k, std::vector<std::uint32_t>& out) const {
  NearestSet set;
  set.k = std::min(k, kMaxNearest);
  if (set.k == 0) return;
  searchAll(0, nodes_.size(), p, set);
  std::size_t given = 0;
  for (std::size_t i = 0; i < set.count && given < set.k; ++i) {
    const std::size_t node = set.node[i];
    for (std::uint32_t j = 0; j < count_[node] && given < set.k; ++j, ++given) {
      out.push_back(ids_[first_[node] + j]);
    }
  }
}

}  // namespace drawing
