#include "label_frame.h"

#include <algorithm>
#include <cmath>

namespace hpgl {
namespace {

// HP-GL's clamped real: a value outside the range becomes the nearest end of it.
double clampedReal(double value, double fallback) {
  if (std::isnan(value)) return fallback;
  return std::clamp(value, -32768.0, 32767.0);
}

// A distance between P1 and P2; 0 when either is not finite.
double span(double from, double to) {
  const double d = to - from;
  return std::isfinite(d) ? d : 0.0;
}

}  // namespace

LabelFrame labelFrame(const LabelState& state) {
  const LabelState defaults;
  const double spanX = span(state.p1.x, state.p2.x);
  const double spanY = span(state.p1.y, state.p2.y);

  LabelFrame frame{};
  frame.width = clampedReal(state.width, defaults.width);
  frame.height = clampedReal(state.height, defaults.height);
  if (state.sizeMode == LabelState::Size::RELATIVE) {
    frame.width *= spanX / 100.0;
    frame.height *= spanY / 100.0;
  } else {
    frame.width *= kPlotterUnitsPerCm;
    frame.height *= kPlotterUnitsPerCm;
  }

  double run = clampedReal(state.run, defaults.run);
  double rise = clampedReal(state.rise, defaults.rise);
  if (state.directionMode == LabelState::Direction::RELATIVE) {
    run *= spanX / 100.0;
    rise *= spanY / 100.0;
  }
  const double length = std::hypot(run, rise);
  if (length > 0 && std::isfinite(length)) {
    frame.along = {run / length, rise / length};
  } else {
    frame.along = {1, 0};
  }
  frame.up = {-frame.along.y, frame.along.x};

  frame.advance = 1.5 * frame.width * (1.0 + clampedReal(state.extraSpaces, 0));
  frame.lineStep = 2.0 * frame.height * (1.0 + clampedReal(state.extraLines, 0));
  frame.slant = clampedReal(state.slant, 0);
  // Only a relative size of a vast P1-P2 span can overflow; such characters are not drawable.
  for (double* value : {&frame.width, &frame.height, &frame.advance, &frame.lineStep}) {
    if (!std::isfinite(*value)) *value = 0;
  }
  return frame;
}

}  // namespace hpgl
