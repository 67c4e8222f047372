#include "label_frame.h"

#include <algorithm>
#include <cmath>

namespace drawing {
namespace {

// HP-GL's clamped real: a value outside the range becomes the nearest end of it.
double clampedReal(double value) {
  if (std::isnan(value)) return 0;
  return std::clamp(value, -32768.0, 32767.0);
}

double finiteOr(double value, double fallback) {
  return std::isfinite(value) ? value : fallback;
}

double sign(double value) {
  return value < 0 ? -1 : 1;
}

}  // namespace

LabelFrame labelFrame(const LabelState& state) {
  const LabelState defaults;
  LabelFrame frame{};
  frame.width = finiteOr(state.width, defaults.width);
  frame.height = finiteOr(state.height, defaults.height);
  frame.slant = clampedReal(state.slant);

  const Point2 d = state.direction;
  const double length = std::hypot(d.x, d.y);
  frame.along = length > 0 && std::isfinite(length) ? d * (1 / length) : Point2{1, 0};
  frame.up = {-frame.along.y, frame.along.x};
  frame.right = frame.along * sign(frame.width);
  frame.top = frame.up * sign(frame.height);

  // A cell is 1.5 widths by 2 heights; ES adds spaces and lines of that size.
  const double space = 1.5 * std::fabs(frame.width);
  const double line = 2 * std::fabs(frame.height);
  const double extraSpace = 1 + clampedReal(state.extraSpace);
  const double extraLine = 1 + clampedReal(state.extraLine);
  // DV: the path turns a quarter turn clockwise for each step from 0 (along the direction) to
  // 3; a vertical path stacks the characters a line apart and feeds lines a space across.
  // Line feeds go a quarter turn clockwise from the path, or counterclockwise when DV asks.
  const int path = state.textPath >= 0 && state.textPath <= 3 ? state.textPath : 0;
  const double feed = state.lineFeedUp ? -1 : 1;
  switch (path) {
    case 1:
      frame.step = frame.top * (-line * extraSpace);
      frame.lineFeed = frame.right * (-space * extraLine * feed);
      break;
    case 2:
      frame.step = frame.right * (-space * extraSpace);
      frame.lineFeed = frame.top * (line * extraLine * feed);
      break;
    case 3:
      frame.step = frame.top * (line * extraSpace);
      frame.lineFeed = frame.right * (space * extraLine * feed);
      break;
    default:
      frame.step = frame.right * (space * extraSpace);
      frame.lineFeed = frame.top * (-line * extraLine * feed);
      break;
  }
  // Only vast sizes overflow; characters that size are not drawable.
  if (!std::isfinite(frame.step.x) || !std::isfinite(frame.step.y) ||
      !std::isfinite(frame.lineFeed.x) || !std::isfinite(frame.lineFeed.y)) {
    frame.width = frame.height = 0;
    frame.step = frame.lineFeed = {0, 0};
  }
  return frame;
}

}  // namespace drawing
