#include "plot_device.h"

#include <algorithm>
#include <cmath>

#include "number_text.h"

namespace orvhost {
namespace {

// The length of one inch in the unit of each unitsCode (0 names none).
constexpr double kInchInUnit[] = {0.0, 0.0254, 0.254, 2.54, 25.4, 1.0 / 12.0, 1.0};

// Plotter units in one length unit of `unitsCode`, or 0 when the code names none.
double plotterUnitsPerUnit(int unitsCode) {
  if (unitsCode < 1 || unitsCode > 6) return 0.0;
  return 25.4 * drawing::kPlotterUnitsPerMm / kInchInUnit[unitsCode];
}

bool positiveLength(double v) {
  return std::isfinite(v) && v > 0.0;
}

}  // namespace

const std::string& defaultPlotDeviceJournal() {
  static const std::string text = [] {
    const std::string step = textnum::shortest(25.4 / 300.0);
    std::string t =
        "# the default device for plot files: ISO A4 to A0 landscape in mm, 1/300 inch steps\n";
    t += "set unitsCode 4\n";
    for (int i = 0; i < kPaperSizeCount; ++i) {
      t += "set paperSizes[" + std::to_string(i) + "] " +
           textnum::shortest(drawing::kIsoSizes[i].longSide) + " " +
           textnum::shortest(drawing::kIsoSizes[i].shortSide) + "\n";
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

const drawing::Sheet* PlotDevice::sheetAt(int index) const {
  for (int i = 0; i < sheetCount; ++i) {
    if (sheets[static_cast<std::size_t>(i)].index == index)
      return &sheets[static_cast<std::size_t>(i)];
  }
  return nullptr;
}

bool readPlotDevice(const PlotStat& stat, PlotDevice& device, std::string& error) {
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
  std::stable_sort(
      d.sheets.begin(), d.sheets.begin() + d.sheetCount,
      [](const drawing::Sheet& a, const drawing::Sheet& b) { return a.area() < b.area(); });
  const drawing::Sheet& big = d.largest();
  if (!(big.width / d.stepX <= drawing::kMaxSheetSteps) ||
      !(big.height / d.stepY <= drawing::kMaxSheetSteps)) {
    error = "sheet " + std::to_string(big.index) + " is too many steps across (more than " +
            textnum::shortest(drawing::kMaxSheetSteps) + ")";
    return false;
  }
  device = d;
  return true;
}

}  // namespace orvhost
