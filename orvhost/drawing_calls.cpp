#include "drawing_calls.h"

namespace orvhost {

namespace {
bool samePoint(PlotPoint a, PlotPoint b) {
  return a.x == b.x && a.y == b.y;
}

PlotPoint toPlotPoint(drawing::StepPoint p) {
  return {p.x, p.y};
}

// Pens 1 to 8 are counted each; anything else as 0.
std::size_t tallyIndex(int pen) {
  return pen >= 1 && pen <= 8 ? static_cast<std::size_t>(pen) : 0;
}
}  // namespace

std::uint64_t DrawingCalls::pathsWithPen(int pen) const {
  return paths_[tallyIndex(pen)];
}
std::uint64_t DrawingCalls::dotsWithPen(int pen) const {
  return dots_[tallyIndex(pen)];
}

DrawingCalls::DrawingCalls(PlotCalls& calls, const drawing::Placement& placement,
                           double dotSizePerStep, WarningHandler onWarning)
    : calls_(calls),
      placement_(placement),
      dotSizePerStep_(dotSizePerStep),
      onWarning_(std::move(onWarning)) {}

bool DrawingCalls::begin(std::int16_t paperIndex) {
  calls_.setPaperIndex(paperIndex);
  return beginPage();
}

bool DrawingCalls::beginPage() {
  const std::int32_t status = calls_.beginPlot();
  // A refused page is counted too.
  ++pages_;
  if (status != 0) {
    refused_ = true;
    refusedStatus_ = status;
    drawing_ = false;
    return false;
  }
  drawing_ = true;
  // Each page starts without a pen, weight or stroke carried over from the one before.
  sentPen_ = -1;
  sentWeight_ = -1;
  strokeOpen_ = false;
  return true;
}

void DrawingCalls::endStroke() {
  if (!strokeOpen_) return;
  calls_.penUp();
  strokeOpen_ = false;
}

void DrawingCalls::prepareDrawing() {
  if (sentPen_ != wantedPen_) {
    // The open stroke belongs to the old pen, so it is ended before the change.
    endStroke();
    calls_.selectPen(wantedPen_);
    sentPen_ = wantedPen_;
  }
  if (sentWeight_ != wantedWeight_) {
    calls_.setLineWeight(wantedWeight_);
    // A point's mark as wide as the pen: half a step more, since the driver cuts it down.
    calls_.setDotSize((wantedWeight_ + 0.5) * dotSizePerStep_);
    sentWeight_ = wantedWeight_;
  }
}

void DrawingCalls::selectPen(int pen) {
  wantedPen_ = pen;
}

void DrawingCalls::penWidth(double width) {
  wantedWeight_ = placement_.widthSteps(width);
}

void DrawingCalls::polyline(std::span<const drawing::Point2> points) {
  if (!drawing_ || points.empty()) return;
  ++paths_[tallyIndex(wantedPen_)];
  points_.clear();
  for (const drawing::Point2& p : points) {
    const PlotPoint s = toPlotPoint(placement_.toSteps(p));
    if (points_.empty() || !samePoint(points_.back(), s)) points_.push_back(s);
  }
  prepareDrawing();
  if (points_.size() == 1) {
    drawDot(points_[0]);
    return;
  }
  if (!strokeOpen_ || !samePoint(strokeEnd_, points_.front())) {
    endStroke();
    calls_.moveTo(points_.front());
  }
  calls_.drawLineString(points_);
  strokeOpen_ = true;
  strokeEnd_ = points_.back();
}

void DrawingCalls::dot(drawing::Point2 at) {
  if (!drawing_) return;
  ++dots_[tallyIndex(wantedPen_)];
  prepareDrawing();
  drawDot(toPlotPoint(placement_.toSteps(at)));
}

void DrawingCalls::drawDot(PlotPoint p) {
  endStroke();
  calls_.dot(p);
  // A pen plotter's pen stays down on the dot, so a path from there goes on from it.
  strokeOpen_ = true;
  strokeEnd_ = p;
}

void DrawingCalls::newPage() {
  if (!drawing_) return;
  endStroke();
  calls_.endPlot();
  drawing_ = false;
  // A refusal is not returned from here: refused() tells it, and later drawing calls do nothing.
  beginPage();
}

void DrawingCalls::end() {
  if (!drawing_) return;
  endStroke();
  calls_.endPlot();
  drawing_ = false;
}

void DrawingCalls::warning(drawing::InputPlace where, std::string_view message) {
  if (onWarning_) onWarning_(where, message);
}

}  // namespace orvhost
