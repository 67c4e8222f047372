// The polygon buffer of polygon mode (PM) and of the rectangle and wedge commands: closed
// subpolygons of points in plotter units, each edge marked pen-down or pen-up. Bounded.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "drawing_names.h"

namespace hpgl {

class PolygonBuffer {
 public:
  // Empties the buffer; the first subpolygon starts at `start`.
  void begin(Point2 start);
  void clear();
  // Adds an edge from the pen position `from` to `to`; `penDown` marks it drawn. Pen-up edges
  // bound the polygon as much as pen-down ones, except the move that follows a closed
  // subpolygon: it only goes to the first point of the next one. False when the buffer is
  // full: the edge is dropped.
  bool add(Point2 from, Point2 to, bool penDown);
  // Closes the current subpolygon (PM1, PM2); the next point starts another one. Returns where
  // the pen is after the closure: the subpolygon's first point (`pen` when none is open).
  Point2 closeSubpolygon(Point2 pen);
  // A closed subpolygon of its own (a circle within polygon mode).
  bool addLoop(std::span<const Point2> loop);

  bool empty() const { return points_.size() < 2; }
  std::span<const Point2> points() const { return points_; }
  std::span<const std::size_t> loopStarts() const { return loopStarts_; }
  // Whether the edge that leads to point i is drawn by EP (the closing edge of a subpolygon is
  // drawn when any of its edges is).
  bool penDown(std::size_t i) const { return penDown_[i]; }

  std::size_t retainedBytes() const {
    return points_.capacity() * sizeof(Point2) + penDown_.capacity() +
           loopStarts_.capacity() * sizeof(std::size_t);
  }

  static constexpr std::size_t kMaxPoints = 65536;

 private:
  std::vector<Point2> points_;
  std::vector<bool> penDown_;
  std::vector<std::size_t> loopStarts_;
  bool subpolygonClosed_ = false;
};

}  // namespace hpgl
