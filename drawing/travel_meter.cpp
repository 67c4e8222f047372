#include "travel_meter.h"

namespace drawing {

TravelMeter::TravelMeter(const Placement& placement)
    : placement_(placement), metric_{placement.stepX, placement.stepY} {}

void TravelMeter::preparePen() {
  if (sentPen_ == wantedPen_) return;
  strokeOpen_ = false;
  sentPen_ = wantedPen_;
  ++travel_.penChanges;
}

void TravelMeter::penDownAt(StepPoint p) {
  travel_.penUp += metric_(at_, p);
  ++travel_.lifts;
  at_ = p;
  strokeOpen_ = true;
}

void TravelMeter::dotAt(StepPoint p) {
  strokeOpen_ = false;
  penDownAt(p);
}

void TravelMeter::polyline(std::span<const Point2> points) {
  if (points.empty()) return;
  const StepPoint first = placement_.toSteps(points.front());
  const StepPoint last = placement_.toSteps(points.back());
  // Ends on two steps settle whether it moves; else the points between are looked at.
  bool moves = !(last == first);
  for (std::size_t i = 1; !moves && i + 1 < points.size(); ++i) {
    moves = !(placement_.toSteps(points[i]) == first);
  }
  preparePen();
  if (!moves) {
    dotAt(first);
    return;
  }
  if (!strokeOpen_ || !(at_ == first)) penDownAt(first);
  at_ = last;
}

void TravelMeter::dot(Point2 at) {
  preparePen();
  dotAt(placement_.toSteps(at));
}

void TravelMeter::newPage() {
  strokeOpen_ = false;
  sentPen_ = -1;
  at_ = {};
}

}  // namespace drawing
