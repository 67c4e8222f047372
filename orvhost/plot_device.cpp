/*
 * Turns the host's settings into geometry in plotter units and device steps. readPlotDevice()
 * checks the settings and fills a PlotDevice; trueSizePlacement() or fitPlacement() then makes a
 * Placement from it, whose toSteps() and widthSteps() yield whole steps. Positions and widths stay
 * doubles until nearest() rounds them at that last stage. The only state kept is the default
 * device's text, built on first use.
 */
#include "plot_device.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "number_text.h"

namespace orvhost {
namespace {

// The length of one inch in the unit of each unitsCode (0 names none).
constexpr double kInchInUnit[] = {0.0, 0.0254, 0.254, 2.54, 25.4, 1.0 / 12.0, 1.0};

// Plotter units in one length unit of `unitsCode`, or 0 when the code names none.
double plotterUnitsPerUnit(int unitsCode) {
  if (unitsCode < 1 || unitsCode > 6) return 0.0;
  // For millimetres 25.4 x 40 / 25.4 = 40, for metres 1016 / 0.0254 = 40000.
  return 25.4 * kPlotterUnitsPerMm / kInchInUnit[unitsCode];
}

bool positiveLength(double v) {
  return std::isfinite(v) && v > 0.0;
}

// The nearest int32 to v, which the caller keeps well within range.
std::int32_t nearest(double v) {
  // Halves go up: 2.5 gives 3 and -2.5 gives -2. The limits are tested before the cast, which is
  // undefined for a double out of range; the negated form sends a NaN to the minimum.
  const double r = std::floor(v + 0.5);
  if (!(r >= std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (!(r <= std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

struct IsoSheet {
  const char* name;
  double longSide;  // mm
  double shortSide;
};
// Row i becomes paperSizes[i] of the default device, so the order fixes the sheet numbers, and
// there must be at least kPaperSizeCount rows.
constexpr IsoSheet kIsoSheets[] = {
    {"A4", 297, 210}, {"A3", 420, 297}, {"A2", 594, 420}, {"A1", 841, 594}, {"A0", 1189, 841},
};

}  // namespace

const std::string& defaultPlotDeviceJournal() {
  static const std::string text = [] {
    const std::string step = textnum::shortest(25.4 / 300.0);
    std::string t =
        "# the default device for plot files: ISO A4 to A0 landscape in mm, 1/300 inch steps\n";
    t += "set unitsCode 4\n";
    for (int i = 0; i < kPaperSizeCount; ++i) {
      t += "set paperSizes[" + std::to_string(i) + "] " +
           textnum::shortest(kIsoSheets[i].longSide) + " " +
           textnum::shortest(kIsoSheets[i].shortSide) + "\n";
    }
    t += "set paperIndex 0\n";
    t += "set stepSizeX " + step + "\n";
    t += "set stepSizeY " + step + "\n";
    t += "set rasterModeCode 84\n";
    t += "set penOffset 0\n";
    t += "set startAction 0\n";
    t += "set endAction 0\n";
    t += "set penChangeAction 0\n";
    return t;
  }();
  return text;
}

const DeviceSheet* PlotDevice::sheetAt(int index) const {
  // The list is packed and sorted by area, so an entry's number is not its position.
  for (int i = 0; i < sheetCount; ++i) {
    if (sheets[static_cast<std::size_t>(i)].index == index)
      return &sheets[static_cast<std::size_t>(i)];
  }
  return nullptr;
}

bool readPlotDevice(const PlotStat& stat, PlotDevice& device, std::string& error) {
  // Filled in a local and copied out at the end, so a failure leaves the caller's device
  // unchanged.
  PlotDevice d;
  const double perUnit = plotterUnitsPerUnit(stat.unitsCode);
  if (perUnit == 0.0) {
    error = "unitsCode " + std::to_string(stat.unitsCode) +
            " names no length unit (1 m, 2 dm, 3 cm, 4 mm, 5 ft, 6 in)";
    return false;
  }
  if (!positiveLength(stat.stepSizeX) || !positiveLength(stat.stepSizeY)) {
    error = "the step sizes must be lengths above 0: stepSizeX " +
            textnum::shortest(stat.stepSizeX) + ", stepSizeY " + textnum::shortest(stat.stepSizeY);
    return false;
  }
  d.stepX = stat.stepSizeX * perUnit;
  d.stepY = stat.stepSizeY * perUnit;
  d.dotSizePerStep = stat.stepSizeX * 2.54 / kInchInUnit[stat.unitsCode];
  d.paperIndex = stat.paperIndex;
  for (int i = 0; i < kPaperSizeCount; ++i) {
    const PaperSize& p = stat.paperSizes[i];
    const double w = p.width * perUnit;
    const double h = p.height * perUnit;
    // An unusable entry is skipped, and the others keep their number i: with only entries 0 and 2
    // usable, sheetCount is 2 and sheetAt(1) is null. The products are tested too, since a finite
    // length can overflow when scaled.
    if (!positiveLength(p.width) || !positiveLength(p.height) || !std::isfinite(w) ||
        !std::isfinite(h)) {
      continue;
    }
    d.sheets[static_cast<std::size_t>(d.sheetCount++)] = {i, w, h};
  }
  if (d.sheetCount == 0) {
    error = "no paperSizes entry gives a sheet (a width and a height above 0)";
    return false;
  }
  // Sorts only the filled part; the unused entries have area 0 and would come first.
  std::stable_sort(d.sheets.begin(), d.sheets.begin() + d.sheetCount,
                   [](const DeviceSheet& a, const DeviceSheet& b) { return a.area() < b.area(); });
  const DeviceSheet& big = d.largest();
  if (!(big.width / d.stepX <= kMaxSheetSteps) || !(big.height / d.stepY <= kMaxSheetSteps)) {
    error = "sheet " + std::to_string(big.index) + " is too many steps across (more than " +
            textnum::shortest(kMaxSheetSteps) + ")";
    return false;
  }
  device = d;
  return true;
}

PlotPoint Placement::toSteps(hpgl::Point2 p) const {
  const double x = (p.x - from.x) * scale + to.x;
  const double y = (p.y - from.y) * scale + to.y;
  return {nearest(x / stepX), nearest(y / stepY)};
}

std::int32_t Placement::widthSteps(double width) const {
  // Zero, negative and NaN widths give 0. A thin pen can round to 0 as well: with steps of 1/300
  // inch, 1 plotter unit is 0.3 steps, while 14 units (0.35 mm) give 4.
  if (!(width > 0.0)) return 0;
  return nearest(std::min(width / stepX, kMaxSheetSteps));
}

Placement trueSizePlacement(const PlotDevice& device) {
  Placement p;
  p.stepX = device.stepX;
  p.stepY = device.stepY;
  return p;
}

double fitMargin(const DeviceSheet& sheet) {
  return std::min(5.0 * kPlotterUnitsPerMm, std::min(sheet.width, sheet.height) / 10.0);
}

Placement fitPlacement(const PlotDevice& device, const hpgl::Rect& extent,
                       const DeviceSheet& target) {
  Placement p = trueSizePlacement(device);
  const double margin = fitMargin(target);
  const double roomX = target.width - 2.0 * margin;
  const double roomY = target.height - 2.0 * margin;
  const double w = extent.empty() ? 0.0 : extent.xMax - extent.xMin;
  const double h = extent.empty() ? 0.0 : extent.yMax - extent.yMin;
  // A4 landscape is 11880 x 8400 units, and margins of 200 leave 11480 x 8000. An extent of 4000 x
  // 4000 gets the scale min(2.87, 2) = 2 and lands at x = (11880 - 8000) / 2 = 1940, y = 200.
  if (w > 0.0 && h > 0.0) {
    p.scale = std::min(roomX / w, roomY / h);
  } else if (w > 0.0) {
    p.scale = roomX / w;
  } else if (h > 0.0) {
    p.scale = roomY / h;
  }
  p.from = extent.empty() ? hpgl::Point2{} : hpgl::Point2{extent.xMin, extent.yMin};
  p.to = {(target.width - w * p.scale) / 2.0, (target.height - h * p.scale) / 2.0};
  return p;
}

std::string sheetName(const DeviceSheet& sheet) {
  const double wMm = sheet.width / kPlotterUnitsPerMm;
  const double hMm = sheet.height / kPlotterUnitsPerMm;
  const std::string size = textnum::shortest(std::round(wMm * 10.0) / 10.0) + " x " +
                           textnum::shortest(std::round(hMm * 10.0) / 10.0) + " mm";
  for (const IsoSheet& iso : kIsoSheets) {
    // The tolerance lets sheets given in other units match: 11.693 x 8.268 inches is about 297.002
    // x 210.007 mm and is named A4.
    const bool landscape =
        std::abs(wMm - iso.longSide) < 0.05 && std::abs(hMm - iso.shortSide) < 0.05;
    const bool portrait =
        std::abs(hMm - iso.longSide) < 0.05 && std::abs(wMm - iso.shortSide) < 0.05;
    if (landscape || portrait) return std::string(iso.name) + " (" + size + ")";
  }
  return size;
}

}  // namespace orvhost
