// Where a drawing goes on its sheet, and in device steps: true size, fitted to a sheet, or at a
// scale. Pure: numbers in, numbers out.
#pragma once

#include <cstdint>

#include "geometry.h"
#include "sheet.h"

namespace drawing {

// A position in whole device steps.
struct StepPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The largest sheet may be this many steps across at most, so that every position fits an int32
// with room to spare.
inline constexpr double kMaxSheetSteps = 1 << 30;

// A point p of the reader's drawing lands at (p - from) x scale + to on the sheet, and then in
// device steps. Pen widths keep their size, as on a plotter that scales a drawing.
struct Placement {
  Point2 from;
  double scale = 1.0;
  Point2 to;
  double stepX = 1.0;  // plotter units a step
  double stepY = 1.0;

  // To the nearest step (halves up), held within the int32 range.
  StepPoint toSteps(Point2 p) const;
  // A pen width in whole steps (along X), at least 0.
  std::int32_t widthSteps(double width) const;
};

// True size: plotter units straight to steps of the given size.
Placement trueSizePlacement(double stepX, double stepY);

// The margin kept free on every side of the sheet when a drawing is fitted: 5 mm, or a tenth
// of the sheet's shorter side when that is less.
double fitMargin(const Sheet& sheet);

// `extent` (of the ink as the reader gave it) scaled, keeping its aspect ratio, to fill
// `target` less the margin on every side, and centred on it. An extent of no width or height is
// scaled by its other side; a single point is centred at its size.
Placement fitPlacement(double stepX, double stepY, const Rect& extent, const Sheet& target);

}  // namespace drawing
