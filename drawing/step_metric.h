// Distances between device steps as they are on the sheet: a step is `stepX` plotter units
// across and `stepY` up, so the distance of two step positions is the straight line between
// them in plotter units. Pure.
#pragma once

#include <cmath>
#include <cstdint>

#include "placement.h"

namespace drawing {

inline bool operator==(StepPoint a, StepPoint b) {
  return a.x == b.x && a.y == b.y;
}

struct StepMetric {
  double stepX = 1.0;  // plotter units a step
  double stepY = 1.0;

  // The squared distance, in plotter units squared.
  double squared(StepPoint a, StepPoint b) const {
    const double dx = (static_cast<double>(a.x) - b.x) * stepX;
    const double dy = (static_cast<double>(a.y) - b.y) * stepY;
    return dx * dx + dy * dy;
  }
  // The distance in plotter units.
  double operator()(StepPoint a, StepPoint b) const { return std::sqrt(squared(a, b)); }
};

}  // namespace drawing
