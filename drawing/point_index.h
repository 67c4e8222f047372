// A k-d tree over a fixed set of points in device steps: the nearest point still in the index
// to a position, the k nearest of all of them, and removal one point at a time. It is what keeps
// the ordering of a page's paths near linear: the nearest-neighbour walk asks it once a path
// and removes each path's points as it goes, and the improvement asks it for each path's
// neighbours.
//
// Points at the same position share one place in the tree, so that many points on one step (a
// hostile file's thousands of dots on one spot) cost what one does. Built once from the points,
// in O(n log n); a query or a removal costs O(log n) on usual input. Distances are those of the
// StepMetric. The index holds its own copy of the positions (some 29 bytes a position, 32 more
// a point while it is built, and 9 a point); points are named by their place in the span given. Not
// thread-safe, not even its const queries (nearest moves a cursor).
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
  static constexpr std::size_t kMaxNearest = 32;

  // What the index is asked. For nearest() alone, the tree is built from the positions sorted
  // once along each axis, some twice as fast; nearestAll() is then still right, but of equally
  // near points it may give others or in another order than an index for all queries does
  // (that one's are what callers that weigh neighbours, the order's improvement, have been
  // tuned with).
  enum class Queries { ALL, NEAREST_ONLY };

  PointIndex(std::span<const StepPoint> points, const StepMetric& metric,
             Queries queries = Queries::ALL);

  // Points not removed yet.
  std::size_t live() const { return livePoints_; }

  // A point still in the index nearest to `p` (of equally near ones, the one of the lowest
  // number, as a plain search in the order of the points finds it), or kNone when none is left.
  std::uint32_t nearest(StepPoint p) const;

  // Takes point `id` out; nothing when it is out already.
  void remove(std::uint32_t id);

  // Appends to `out` up to `k` (at most kMaxNearest) of the points nearest to `p`, nearest
  // first, of all the points given (removed or not).
  void nearestAll(StepPoint p, std::size_t k, std::vector<std::uint32_t>& out) const;

 private:
  // What a search reads of a position, in one place.
  struct Node {
    StepPoint at;
    std::uint32_t liveHere;  // points left on the position
    std::uint32_t live;      // positions with points left in the node's range (below)
  };
  struct Box {
    std::int32_t x0, y0, x1, y1;
  };
  struct NearestSet;
  // Ranges of at most this many positions are leaves, searched one by one.
  static constexpr std::size_t kLeaf = 8;

  // The positions while the tree is built from them sorted (by their place in nodes_): along x
  // and along y in each range, the place in the tree that each takes, and the live counts.
  struct Presorted {
    std::vector<std::uint32_t> byX, byY, spare, at, live;
    std::vector<std::uint8_t> side;
  };

  void build(std::size_t lo, std::size_t hi, Box box);
  void buildPresorted(Presorted& work, std::size_t lo, std::size_t hi, Box box);
  // The axis a range of the tree is split along: the longer side, on the sheet, of its box.
  std::uint8_t splitAxis(Box box) const;
  // Moves the group that nodes_[node] carries while it is built into first_ and count_.
  void settle(std::size_t node);
  // The position of a point left nearest to `p` (of equally near ones, that of the lowest
  // number), or nodes_.size() for none.
  std::size_t searchNearest(StepPoint p) const;
  void searchAll(std::size_t lo, std::size_t hi, StepPoint p, NearestSet& set) const;
  double axisGap(std::size_t node, StepPoint p) const;
  // The lowest number of a point left on position `node` (kNone for no position); a position
  // searched holds one.
  std::uint32_t firstLive(std::size_t node) const;
  void takeOut(std::size_t node);

  StepMetric metric_;
  // The tree in one array: a range [lo, hi) of more than kLeaf positions has its node at
  // lo + (hi - lo) / 2, split along axis_[node] (0: x, 1: y), the lower side before it and the
  // upper side after it; a smaller range is a leaf, its live count kept at lo (Node::live).
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> first_;  // of each position: its points, ids_[first_] onwards,
  std::vector<std::uint32_t> count_;  // count_ of them
  mutable std::vector<std::uint32_t> cursor_;  // of each position: no point before it is left
  std::vector<std::uint8_t> axis_;
  std::vector<std::uint32_t> ids_;     // the points, grouped by position
  std::vector<std::uint32_t> place_;   // of each point: its position's node
  std::vector<std::uint8_t> removed_;  // of each point
  std::size_t livePoints_ = 0;
};

}  // namespace drawing
