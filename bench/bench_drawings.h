// The benchmarks' plots: sheets at 300 dpi and the drawings made on them through the driver's
// slots, as the host would send them.
#pragma once

#include <cstdint>

namespace bench {

struct Sheet {
  const char* name;
  double widthMm;
  double heightMm;
};
inline constexpr Sheet kA0{"A0", 841.0, 1189.0};
inline constexpr Sheet kA6{"A6", 105.0, 148.0};

// Sets PlotStat up for `sheet` at 300 dpi in `rasterModeCode` (units millimetres, line weights
// in dots) and installs the stand-in rasteriser.
void setUpSheet(const Sheet& sheet, std::int16_t rasterModeCode);

// A chart as plotted on A0: a frame, a grid, two curves, some dots, in pens 1 to 7 (black
// included), lines 3 dots wide. Most of the page stays blank.
void drawChart();

// The house sample (samples/house.journal, drawn for A4) at half its size, so that one house
// fills an A6 sheet, repeated `tiles` x `tiles` times over the page, lines 3 dots wide: on A0
// with 8 x 8 tiles the page carries as much ink per area as one house on A6.
void drawHouses(int tiles);

}  // namespace bench
