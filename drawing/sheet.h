// The sheets a drawing may go on, and their names. Lengths are plotter units (0.025 mm).
#pragma once

#include <span>
#include <string>

#include "geometry.h"

namespace drawing {

inline constexpr double kPlotterUnitsPerMm = 40.0;

// The ISO A sizes from A4 to A0, in millimetres.
struct IsoSize {
  const char* name;
  double longSide;
  double shortSide;
};
inline constexpr IsoSize kIsoSizes[] = {
    {"A4", 297, 210}, {"A3", 420, 297}, {"A2", 594, 420}, {"A1", 841, 594}, {"A0", 1189, 841}};

struct Sheet {
  int index = 0;       // the device's number for it (the host's paperSizes entry)
  double width = 0.0;  // plotter units
  double height = 0.0;
  double area() const { return width * height; }
};

// "A3 (420 x 297 mm)" for the ISO sizes (either way round), "420 x 297 mm" for others.
std::string sheetName(const Sheet& sheet);

// Nothing of `ink` lies beyond the top or the right edge of `sheet` (half a unit allowed); what
// lies below or left of the origin is cut on every sheet, which a larger one would not mend.
bool fits(const Rect& ink, const Sheet& sheet);

// In `sheets` (smallest area first): the index of the smallest sheet after `after` that `ink`
// fits, or of the largest when none does and the largest comes after `after`; -1 when there is
// none to try.
int sheetFitting(std::span<const Sheet> sheets, const Rect& ink, int after);

}  // namespace drawing
