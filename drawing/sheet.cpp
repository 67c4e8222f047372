#include "sheet.h"

#include <cmath>

#include "number_text.h"

namespace drawing {

std::string sheetName(const Sheet& sheet) {
  const double wMm = sheet.width / kPlotterUnitsPerMm;
  const double hMm = sheet.height / kPlotterUnitsPerMm;
  const std::string size = textnum::shortest(std::round(wMm * 10.0) / 10.0) + " x " +
                           textnum::shortest(std::round(hMm * 10.0) / 10.0) + " mm";
  for (const IsoSize& iso : kIsoSizes) {
    const bool landscape =
        std::abs(wMm - iso.longSide) < 0.05 && std::abs(hMm - iso.shortSide) < 0.05;
    const bool portrait =
        std::abs(hMm - iso.longSide) < 0.05 && std::abs(wMm - iso.shortSide) < 0.05;
    if (landscape || portrait) return std::string(iso.name) + " (" + size + ")";
  }
  return size;
}

bool fits(const Rect& ink, const Sheet& sheet) {
  constexpr double kEdge = 0.5;  // plotter units
  return ink.xMax <= sheet.width + kEdge && ink.yMax <= sheet.height + kEdge;
}

int sheetFitting(std::span<const Sheet> sheets, const Rect& ink, int after) {
  const int count = static_cast<int>(sheets.size());
  for (int i = after + 1; i < count; ++i) {
    if (fits(ink, sheets[static_cast<std::size_t>(i)])) return i;
  }
  return after + 1 < count ? count - 1 : -1;
}

}  // namespace drawing
