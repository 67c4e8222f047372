// A k-d tree over a fixed set of points in device steps: the nearest point still in the index
// to a position, the k nearest of all of them, and removal one point at a time. It is what keeps
// the ordering of a page's paths near linear: the nearest-neighbour walk asks it once a path
// and removes each path's points as it goes, and the improvement asks it for each path's
// neighbours.
//
// Built once from the points, in O(n log n); a query or a removal costs O(log n) on usual
// input. Distances are those of the StepMetric. The index holds its own copy of the points
// (about 22 bytes a point); points are named by their place in the span given. Not
// thread-safe; the const queries may run at the same time as each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "step_metric.h"

namespace drawing {

class PointIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  PointIndex(std::span<const StepPoint> points, const StepMetric& metric);

  // Points not removed yet.
  std::size_t live() const { return nodes_.empty() ? 0 : live_[root()]; }

  // The point still in the index nearest to `p` (of equal ones, any), or kNone when none is left.
  std::uint32_t nearest(StepPoint p) const;

  // Takes point `id` out; nothing when it is out already.
  void remove(std::uint32_t id);

  // Appends to `out` the up to `k` points nearest to `p`, nearest first, of all the points given
  // (removed or not).
  void nearestAll(StepPoint p, std::size_t k, std::vector<std::uint32_t>& out) const;

 private:
  struct Node {
    StepPoint at;
    std::uint32_t id;
  };
  std::size_t root() const { return nodes_.size() / 2; }
  void build(std::size_t lo, std::size_t hi);
  void searchNearest(std::size_t lo, std::size_t hi, StepPoint p, double& best,
                     std::uint32_t& found) const;
  double axisGap(std::size_t node, StepPoint p) const;

  StepMetric metric_;
  // The tree in one array: the range [lo, hi) has its node at lo + (hi - lo) / 2, split along
  // axis_[node] (0: x, 1: y), the lower side before it and the upper side after it.
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> live_;  // points not removed in the node's range
  std::vector<std::uint8_t> axis_;
  std::vector<std::uint8_t> removed_;
  std::vector<std::uint32_t> place_;  // of each id in nodes_
};

}  // namespace drawing
