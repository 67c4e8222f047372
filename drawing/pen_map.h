// How a drawing's pens and colours become the driver's pens 1 to 8.
//
// The drivers know pens by number: a pen plotter draws with the pen loaded in that stall, and
// the raster driver prints pen n in the colour that the low three bits of n choose, one bit each
// for cyan (1), magenta (2) and yellow (4): pen 1 cyan, 2 magenta, 3 blue, 4 yellow, 5 green,
// 6 red, 7 black, and pen 8 (bits 000) the paper's colour, which draws nothing visible.
// Pure functions, no state.
#pragma once

#include <array>
#include <cstdint>

namespace drawing {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

inline bool operator==(Rgb a, Rgb b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

enum class PenMapping {
  // Pen n draws with driver pen ((n - 1) mod 8) + 1, as on a plotter's carousel; pen 0 draws
  // nothing. Colours play no part.
  BY_NUMBER,
  // Pen n draws with the driver pen whose colour is nearest to the colour of pen n; a colour
  // nearer to the paper (white) than to any pen draws nothing.
  BY_COLOUR,
};

// The colour that driver pen n (1 to 8) prints in on the raster driver: entry n - 1.
inline constexpr std::array<Rgb, 8> kDriverPenColours = {{{0, 255, 255},
                                                          {255, 0, 255},
                                                          {0, 0, 255},
                                                          {255, 255, 0},
                                                          {0, 255, 0},
                                                          {255, 0, 0},
                                                          {0, 0, 0},
                                                          {255, 255, 255}}};

// Driver pen n draws nothing visible on the raster driver: the low three bits of n are 0.
inline constexpr bool drawsPaperColour(int driverPen) {
  return (driverPen & 7) == 0;
}

// The driver pen (1 to 8) whose colour in `pens` (entry 0 is pen 1) is nearest to `colour`, by
// the squared distance in RGB; 0 when the paper (white) is nearer than every pen. Ties go to
// the lower pen number.
int nearestPen(Rgb colour, const std::array<Rgb, 8>& pens);

// Driver pen ((n - 1) mod 8) + 1 for pen number n >= 1; 0 for n <= 0.
int penByNumber(int pen);

}  // namespace drawing
