// The pen-up travel and the pen lifts of a drawing as the calls make it: a Sink that follows
// what orvhost's calls sink does with each call (points rounded to device steps by the
// Placement, a path that goes on from the step where the last one ended drawn without a lift, a
// dot always a pen-down of its own, every pen change a lift) and adds up the moves made with
// the pen up. Pure: it draws nothing.
//
// On each page the pen starts at the sheet's origin, step (0, 0). A lift is a pen-down that
// follows a move with the pen up (or the page's start), so a drawing of one stroke has 1; the
// travel is the length of those moves on the sheet, in plotter units. Nothing is counted for
// the pen's way home at the end of a page.
#pragma once

#include <cstdint>

#include "placement.h"
#include "sink.h"
#include "step_metric.h"

namespace drawing {

struct Travel {
  double penUp = 0.0;  // plotter units on the sheet
  std::uint64_t lifts = 0;
  std::uint64_t penChanges = 0;  // pens taken up on a page, its first included
};

class TravelMeter : public Sink {
 public:
  explicit TravelMeter(const Placement& placement);

  const Travel& travel() const { return travel_; }

  void selectPen(int pen) override { wantedPen_ = pen; }
  void penWidth(double) override {}
  void polyline(std::span<const Point2> points) override;
  void dot(Point2 at) override;
  void newPage() override;
  void end() override { strokeOpen_ = false; }
  void warning(InputPlace, std::string_view) override {}

 private:
  void preparePen();
  void penDownAt(StepPoint p);
  void dotAt(StepPoint p);

  Placement placement_;
  StepMetric metric_;
  Travel travel_;
  int wantedPen_ = 1;
  int sentPen_ = -1;
  bool strokeOpen_ = false;
  StepPoint at_{};  // where the pen is
};

}  // namespace drawing
