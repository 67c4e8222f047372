/*
 * Stores subpolygons as one run of points, with loopStarts_ holding the index where each begins.
 * penDown_ stays as long as points_, and its entry tells about the edge leading to that point, so
 * a loop's first entry is false. Closing edges are not stored.
 */
#include "polygon_buffer.h"

namespace hpgl {

void PolygonBuffer::clear() {
  points_.clear();
  penDown_.clear();
  loopStarts_.clear();
  subpolygonClosed_ = false;
}

void PolygonBuffer::begin(Point2 start) {
  clear();
  loopStarts_.push_back(0);
  points_.push_back(start);
  penDown_.push_back(false);
}

bool PolygonBuffer::add(Point2 from, Point2 to, bool penDown) {
  // Room for two is required because the first branch stores both `from` and `to`; a refusal
  // leaves the buffer unchanged.
  if (points_.size() + 2 > kMaxPoints) return false;
  if (loopStarts_.empty()) {
    loopStarts_.push_back(points_.size());
    points_.push_back(from);
    penDown_.push_back(false);
  } else if (subpolygonClosed_) {
    // After PM1 the next point is the first of the next subpolygon: the move there, up or
    // down, is no edge.
    subpolygonClosed_ = false;
    loopStarts_.push_back(points_.size());
    points_.push_back(to);
    penDown_.push_back(false);
    return true;
  }
  points_.push_back(to);
  penDown_.push_back(penDown);
  return true;
}

Point2 PolygonBuffer::closeSubpolygon(Point2 pen) {
  if (loopStarts_.empty() || subpolygonClosed_) return pen;
  subpolygonClosed_ = true;
  return points_[loopStarts_.back()];
}

bool PolygonBuffer::addLoop(std::span<const Point2> loop) {
  if (loop.empty() || points_.size() + loop.size() > kMaxPoints) return false;
  loopStarts_.push_back(points_.size());
  for (std::size_t i = 0; i < loop.size(); ++i) {
    points_.push_back(loop[i]);
    penDown_.push_back(i > 0);
  }
  // Marks the loop complete, so a following add starts a new subpolygon instead of extending this
  // one.
  subpolygonClosed_ = true;
  return true;
}

}  // namespace hpgl
