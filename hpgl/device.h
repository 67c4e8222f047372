// The device that the reader plots on: the sheet, and how HP-GL pens become the driver's pens.
#pragma once

#include <array>
#include <cstdint>

namespace hpgl {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

enum class PenMapping {
  // HP-GL pen n draws with driver pen ((n - 1) mod 8) + 1, as on a plotter's carousel;
  // pen 0 draws nothing. The palette (NP, PC) plays no part.
  BY_NUMBER,
  // HP-GL pen n draws with the driver pen whose colour (Device::penColours) is nearest to the
  // palette colour of pen n (NP, PC, the HP-GL/2 default palette); a palette colour that is
  // nearer to the paper (white) than to any pen draws nothing.
  BY_COLOUR,
};

struct Device {
  // The sheet in plotter units (40 units = 1 mm): the hard-clip limits of the plotter, and the
  // default page that P1/P2, IR and RO refer to (a PS request replaces the page, within it).
  double width = 11880.0;  // ISO A4 landscape
  double height = 8400.0;
  // False: nothing is cut at the sheet's edges (only at the plotting window, IW), so that a
  // first reading can measure the whole drawing (Summary::inkBounds) on this sheet's frame, for
  // a session that then scales it to fit. The sink may then get points off the sheet.
  bool clipToSheet = true;

  PenMapping penMapping = PenMapping::BY_NUMBER;
  // The colours of driver pens 1 to 8 (entry 0 is pen 1), for PenMapping::BY_COLOUR.
  std::array<Rgb, 8> penColours = {{{0, 0, 0},
                                    {255, 0, 0},
                                    {0, 255, 0},
                                    {255, 255, 0},
                                    {0, 0, 255},
                                    {255, 0, 255},
                                    {0, 255, 255},
                                    {0, 0, 0}}};
};

}  // namespace hpgl
