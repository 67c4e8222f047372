// The device that a plot file is drawn on, as the host's PlotStat settings describe it: the
// sheets, the length unit and the step sizes read as lengths, and the default device for plot
// files. Pure: PlotStat in, numbers out (where the drawing goes is drawing/placement.h).
//
// Lengths are plotter units (0.025 mm, 40 to the millimetre), the unit of the HP-GL reader.
// PlotStat's lengths (paperSizes, stepSizeX, stepSizeY) are in the unit that unitsCode names:
// 1 m, 2 dm, 3 cm, 4 mm, 5 ft, 6 in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host_records.h"
#include "placement.h"
#include "sheet.h"

namespace orvhost {

// The default device for plot files, as journal lines (`set FIELD VALUE`): sheets 0 to 4 are
// ISO A4 to A0 landscape in millimetres, steps of 1/300 inch on both axes, raster mode 84 (four
// planes, black last, rows compressed), sheet 0, and a pen plotter that needs no operator: no
// prompts, pens that come down at one place (a carousel), dots of the pen's width.
const std::string& defaultPlotDeviceJournal();

struct PlotDevice {
  // The entries of paperSizes that give a sheet (finite sizes above 0), smallest area first
  // (equal areas by their index).
  std::array<drawing::Sheet, kPaperSizeCount> sheets{};
  int sheetCount = 0;
  double stepX = 0.0;  // one device step, in plotter units
  double stepY = 0.0;
  // dotSize for a mark one device step wide: the raster driver makes a point's mark
  // 2 x trunc(dotSize x unitFactor / (stepSizeX x 2.54) / 2) steps wide.
  double dotSizePerStep = 0.0;
  int paperIndex = 0;  // as PlotStat holds it

  std::span<const drawing::Sheet> sheetList() const {
    return {sheets.data(), static_cast<std::size_t>(sheetCount)};
  }
  const drawing::Sheet& smallest() const { return sheets[0]; }
  const drawing::Sheet& largest() const { return sheets[static_cast<std::size_t>(sheetCount - 1)]; }
  // The sheet of entry `index`, or null when that entry gives none.
  const drawing::Sheet* sheetAt(int index) const;
};

// Reads the device from `stat`. False with `error` saying what is wrong when the unit code names
// no length unit, a step size is not a finite length above 0, no paperSizes entry gives a sheet,
// or the largest sheet is more than drawing::kMaxSheetSteps steps across.
bool readPlotDevice(const PlotStat& stat, PlotDevice& device, std::string& error);

}  // namespace orvhost
