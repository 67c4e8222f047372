#include "stroke_output.h"

#include <algorithm>
#include <cmath>

#include "clip.h"

namespace dxf {

namespace {
bool usable(drawing::Point2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y) &&
         std::fabs(p.x) <= StrokeOutput::kMaxCoordinate &&
         std::fabs(p.y) <= StrokeOutput::kMaxCoordinate;
}
}  // namespace

void StrokeOutput::style(int pen, double width) {
  pen_ = std::clamp(pen, 1, 8);
  width_ = std::isfinite(width) && width > 0.0 ? std::min(width, 40000.0) : 0.0;
}

void StrokeOutput::prepare() {
  if (tally_.pages == 0) {
    tally_.pages = 1;
  }
  if (pen_ != sentPen_) {
    sink_.selectPen(pen_);
    sentPen_ = pen_;
  }
  if (width_ != sentWidth_) {
    sink_.penWidth(width_);
    sentWidth_ = width_;
  }
}

void StrokeOutput::grow(drawing::Point2 p) {
  if (!tally_.hasInk) {
    tally_.hasInk = true;
    tally_.inkBounds = {p.x, p.y, p.x, p.y};
    return;
  }
  drawing::Rect& r = tally_.inkBounds;
  r.xMin = std::min(r.xMin, p.x);
  r.yMin = std::min(r.yMin, p.y);
  r.xMax = std::max(r.xMax, p.x);
  r.yMax = std::max(r.yMax, p.y);
}

bool StrokeOutput::path(std::span<const drawing::Point2> points) {
  if (ended_ || points.empty()) return false;
  for (const drawing::Point2& p : points) {
    if (!usable(p)) return false;
  }
  clean_.clear();
  for (const drawing::Point2& p : points) {
    if (clean_.empty() || !(clean_.back() == p)) clean_.push_back(p);
  }
  if (clean_.size() == 1) return dot(clean_[0]);
  const drawing::Rect* clip = clip_;
  if (hasSheet_) {
    both_ = clip_ != nullptr ? drawing::intersect(*clip_, sheet_) : sheet_;
    clip = &both_;
  }
  if (clip == nullptr) {
    send(clean_);
    return true;
  }
  // The parts inside the clip, each a path of its own.
  piece_.clear();
  for (std::size_t i = 1; i < clean_.size(); ++i) {
    drawing::Point2 a = clean_[i - 1];
    drawing::Point2 b = clean_[i];
    bool cutStart = false;
    bool cutEnd = false;
    if (!drawing::clipSegment(a, b, *clip, cutStart, cutEnd)) {
      if (piece_.size() >= 2) send(piece_);
      piece_.clear();
      continue;
    }
    if (cutStart || piece_.empty()) {
      if (piece_.size() >= 2) send(piece_);
      piece_.clear();
      piece_.push_back(a);
    }
    if (!(b == piece_.back())) piece_.push_back(b);
    if (cutEnd) {
      if (piece_.size() >= 2) send(piece_);
      piece_.clear();
    }
  }
  if (piece_.size() >= 2) send(piece_);
  return true;
}

void StrokeOutput::send(std::span<const drawing::Point2> points) {
  prepare();
  for (const drawing::Point2& p : points) grow(p);
  sink_.polyline(points);
  ++paths_;
}

bool StrokeOutput::dot(drawing::Point2 at) {
  if (ended_ || !usable(at)) return false;
  if (clip_ != nullptr && !clip_->contains(at)) return true;
  if (hasSheet_ && !sheet_.contains(at)) return true;
  prepare();
  grow(at);
  sink_.dot(at);
  ++dots_;
  return true;
}

void StrokeOutput::warning(drawing::InputPlace where, std::string_view message) {
  ++tally_.warnings;
  if (tally_.warnings <= kMaxWarningsSent) sink_.warning(where, message);
}

void StrokeOutput::end() {
  if (ended_) return;
  ended_ = true;
  sink_.end();
}

}  // namespace dxf
