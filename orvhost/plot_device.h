// The device that a plot file is drawn on, as the host's PlotStat settings describe it: the
// sheets, the length unit and the step sizes read as lengths, the default device for plot files,
// and where a drawing goes on its sheet. Pure: PlotStat in, numbers out.
//
// Lengths are plotter units (0.025 mm, 40 to the millimetre), the unit of the HP-GL reader.
// PlotStat's lengths (paperSizes, stepSizeX, stepSizeY) are in the unit that unitsCode names:
// 1 m, 2 dm, 3 cm, 4 mm, 5 ft, 6 in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "geometry.h"
#include "host_records.h"

namespace orvhost {

// The default device for plot files, as journal lines (`set FIELD VALUE`): sheets 0 to 4 are
// ISO A4 to A0 landscape in millimetres, steps of 1/300 inch on both axes, raster mode 84 (four
// planes, black last, rows compressed), sheet 0, and a pen plotter that needs no operator: no
// prompts, pens that come down at one place (a carousel), dots of the pen's width.
const std::string& defaultPlotDeviceJournal();

inline constexpr double kPlotterUnitsPerMm = 40.0;

struct DeviceSheet {
  int index = 0;       // the entry of paperSizes
  double width = 0.0;  // plotter units
  double height = 0.0;
  double area() const { return width * height; }
};

struct PlotDevice {
  // The entries of paperSizes that give a sheet (finite sizes above 0), smallest area first
  // (equal areas by their index).
  std::array<DeviceSheet, kPaperSizeCount> sheets{};
  int sheetCount = 0;
  double stepX = 0.0;  // one device step, in plotter units
  double stepY = 0.0;
  // dotSize for a mark one device step wide: the raster driver makes a point's mark
  // 2 x trunc(dotSize x unitFactor / (stepSizeX x 2.54) / 2) steps wide.
  double dotSizePerStep = 0.0;
  int paperIndex = 0;  // as PlotStat holds it

  const DeviceSheet& smallest() const { return sheets[0]; }
  const DeviceSheet& largest() const { return sheets[static_cast<std::size_t>(sheetCount - 1)]; }
  // The sheet of entry `index`, or null when that entry gives none.
  const DeviceSheet* sheetAt(int index) const;
};

// The largest sheet may be this many steps across at most, so that every position fits an int32
// with room to spare.
inline constexpr double kMaxSheetSteps = 1 << 30;

// Reads the device from `stat`. False with `error` saying what is wrong when the unit code names
// no length unit, a step size is not a finite length above 0, no paperSizes entry gives a sheet,
// or the largest sheet is more than kMaxSheetSteps steps across.
bool readPlotDevice(const PlotStat& stat, PlotDevice& device, std::string& error);

// Where the drawing goes: a point p of the reader's sheet lands at (p - from) x scale + to,
// and then in device steps. Pen widths keep their size, as on a plotter that scales a drawing.
struct Placement {
  hpgl::Point2 from;
  double scale = 1.0;
  hpgl::Point2 to;
  double stepX = 1.0;  // plotter units a step
  double stepY = 1.0;

  PlotPoint toSteps(hpgl::Point2 p) const;
  // A pen width in whole steps (along X), at least 0.
  std::int32_t widthSteps(double width) const;
};

// True size: plotter units straight to steps.
Placement trueSizePlacement(const PlotDevice& device);

// The margin kept free on every side of the sheet with --fit: 5 mm, or a tenth of the sheet's
// shorter side when that is less.
double fitMargin(const DeviceSheet& sheet);

// `extent` (of the ink on the sheet it was read on) scaled, keeping its aspect ratio, to fill
// `target` less the margin on every side, and centred on it. An extent of no width or height is
// scaled by its other side; a single point is centred at its size.
Placement fitPlacement(const PlotDevice& device, const hpgl::Rect& extent,
                       const DeviceSheet& target);

// "A3 (420 x 297 mm)" for the ISO sizes (either way round), "420 x 297 mm" for others.
std::string sheetName(const DeviceSheet& sheet);

}  // namespace orvhost
