#include "plot_output.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "drawing_names.h"

namespace hpgl {

void PlotOutput::setFrame(const PlotFrame& frame) {
  flush();
  frame_ = frame;
  clip_ = frame.clip();
  hardClip_ = frame.hardClip();
  reachClip_ = frame.clipWithoutSheet();
}

void PlotOutput::setPen(int driverPen) {
  if (driverPen == pen_) return;
  // Buffered points belong to the old pen. The flush also clears bufferOpen_, so even in
  // mid-stroke the next piece starts a new polyline and gets the new pen through ready.
  flush();
  pen_ = driverPen;
}

void PlotOutput::setWidth(double width) {
  if (width == width_) return;
  flush();
  width_ = width;
}

void PlotOutput::startPrimitive(std::uint64_t offset) {
  primitiveOutput_ = 0;
  primitiveOffset_ = offset;
  primitiveWarned_ = false;
}

bool PlotOutput::ready() {
  if (pen_ <= 0) return false;
  if (pagePending_) {
    // The new page goes out before the pen and width, which have to be sent again on it.
    pagePending_ = false;
    sink_.newPage();
  }
  if (primitiveOutput_ >= kMaxPrimitiveOutput) {
    if (!primitiveWarned_) {
      primitiveWarned_ = true;
      diagnostics_.warn(primitiveOffset_, "drawing of one command cut off after " +
                                              std::to_string(kMaxPrimitiveOutput) + " points");
    }
    return false;
  }
  if (pen_ != sentPen_) {
    sink_.selectPen(pen_);
    sentPen_ = pen_;
  }
  if (width_ != sentWidth_) {
    sink_.penWidth(width_);
    sentWidth_ = width_;
  }
  return true;
}

void PlotOutput::noteReach(Point2 p) {
  if (!summary_.hasReach) {
    summary_.hasReach = true;
    summary_.reachBounds = {p.x, p.y, p.x, p.y};
    return;
  }
  Rect& b = summary_.reachBounds;
  b.xMin = std::min(b.xMin, p.x);
  b.yMin = std::min(b.yMin, p.y);
  b.xMax = std::max(b.xMax, p.x);
  b.yMax = std::max(b.yMax, p.y);
}

void PlotOutput::noteCut(Point2 from, Point2 to) {
  if (pen_ <= 0) return;
  Point2 a = from;
  Point2 b = to;
  bool cutStart = false;
  bool cutEnd = false;
  if (from == to) {
    if (reachClip_.contains(from)) noteReach(frame_.toSheet(from));
    return;
  }
  if (!clipSegment(a, b, reachClip_, cutStart, cutEnd)) return;
  noteReach(frame_.toSheet(a));
  noteReach(frame_.toSheet(b));
}

void PlotOutput::noteInk(Point2 p) {
  noteReach(p);
  if (!summary_.hasInk) {
    summary_.hasInk = true;
    summary_.inkBounds = {p.x, p.y, p.x, p.y};
  } else {
    Rect& b = summary_.inkBounds;
    b.xMin = std::min(b.xMin, p.x);
    b.yMin = std::min(b.yMin, p.y);
    b.xMax = std::max(b.xMax, p.x);
    b.yMax = std::max(b.yMax, p.y);
  }
  if (!pageInk_) {
    pageInk_ = true;
    ++summary_.pages;
  }
}

void PlotOutput::penDown(Point2 at) {
  if (strokeOpen_) return;
  strokeOpen_ = true;
  strokeMoved_ = false;
  strokeFirstVector_ = true;
  strokeStart_ = at;
}

void PlotOutput::drawTo(Point2 from, Point2 to) {
  if (!strokeOpen_) penDown(from);
  // A zero-length vector leaves strokeMoved_ false, so a stroke made only of these still becomes a
  // dot in penUp.
  if (from == to) return;
  strokeMoved_ = true;
  dasher_.vector(from, to, strokeFirstVector_, *this);
  strokeFirstVector_ = false;
}

void PlotOutput::penUp() {
  if (!strokeOpen_) return;
  strokeOpen_ = false;
  flush();
  if (!strokeMoved_) dot(strokeStart_);
}

void PlotOutput::solidPath(std::span<const Point2> points) {
  if (points.empty()) return;
  flush();
  bool moved = false;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i] == points[i - 1]) continue;
    piece(points[i - 1], points[i], moved);
    moved = true;
  }
  flush();
  if (!moved) dot(points[0]);
}

void PlotOutput::patternDot(Point2 at) {
  flush();
  dot(at);
}

namespace {

bool finite(Point2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

void PlotOutput::dot(Point2 at) {
  if (!finite(at)) return;
  if (!clip_.contains(at)) {
    if (!hardClip_.contains(at)) {
      ++summary_.sheetClipped;
      noteCut(at, at);
    }
    return;
  }
  if (!ready()) return;
  const Point2 s = frame_.toSheet(at);
  sink_.dot(s);
  ++summary_.dots;
  ++primitiveOutput_;
  noteInk(s);
}

void PlotOutput::piece(Point2 from, Point2 to, bool continues) {
  if (!finite(from) || !finite(to)) {
    flush();
    return;
  }
  Point2 a = from;
  Point2 b = to;
  bool cutStart = false;
  bool cutEnd = false;
  if (!clip_.contains(from) || !clip_.contains(to)) {
    if (!hardClip_.contains(from) || !hardClip_.contains(to)) {
      ++summary_.sheetClipped;
      noteCut(from, to);
    }
    if (!clipSegment(a, b, clip_, cutStart, cutEnd)) {
      flush();
      return;
    }
  }
  if (!continues || cutStart || !bufferOpen_) {
    flush();
    if (!ready()) return;
    bufferOpen_ = true;
    append(frame_.toSheet(a));
  }
  append(frame_.toSheet(b));
  if (cutEnd) flush();
}

void PlotOutput::append(Point2 p) {
  if (!buffer_.empty() && buffer_.back() == p) return;
  if (primitiveOutput_ >= kMaxPrimitiveOutput) {
    // The budget ran out in the middle of a polyline: what is built goes out, nothing more.
    flush();
    // Called only for its warning: with the budget spent it returns false before sending pen or
    // width.
    ready();
    return;
  }
  buffer_.push_back(p);
  ++primitiveOutput_;
  if (buffer_.size() >= kMaxPolylinePoints) {
    // The last point is repeated so that the pieces join, and it is not charged to the budget
    // again. A path of 2000 points goes out as 1024 and 977.
    const Point2 last = buffer_.back();
    flush();
    buffer_.push_back(last);
    bufferOpen_ = true;
  }
}

void PlotOutput::flush() {
  // A lone point is dropped here; dots take their own way through dot.
  if (buffer_.size() >= 2) {
    sink_.polyline(buffer_);
    ++summary_.polylines;
    summary_.points += buffer_.size();
    for (const Point2& p : buffer_) noteInk(p);
  }
  buffer_.clear();
  bufferOpen_ = false;
}

void PlotOutput::newPage() {
  // Closing the stroke may still send a line or dot, which belongs to the old page, so this
  // precedes the ink test.
  penUp();
  flush();
  if (!pageInk_) return;
  pagePending_ = true;
  pageInk_ = false;
  sentPen_ = -1;
  sentWidth_ = -1.0;
}

void PlotOutput::end() {
  penUp();
  flush();
  sink_.end();
}

}  // namespace hpgl
