// The device that a reader plots on: the sheet, and how the format's pens become the driver's.
#pragma once

#include <array>
#include <cstdint>

#include "pen_map.h"

namespace drawing {

struct Device {
  // The sheet in plotter units (40 units = 1 mm): the hard-clip limits of the plotter, and the
  // default page that HP-GL's P1/P2, IR and RO refer to (a PS request replaces the page, within
  // it).
  double width = 11880.0;  // ISO A4 landscape
  double height = 8400.0;
  // False: nothing is cut at the sheet's edges (only at the plotting window, IW), so that a
  // first reading can measure the whole drawing on this sheet's frame, for a session that then
  // scales it to fit. The sink may then get points off the sheet.
  bool clipToSheet = true;

  PenMapping penMapping = PenMapping::BY_NUMBER;
  // The colours of driver pens 1 to 8 (entry 0 is pen 1), for PenMapping::BY_COLOUR: the
  // colours the drivers print them in (pen 8, the paper's colour, is never chosen).
  std::array<Rgb, 8> penColours = kDriverPenColours;
};

}  // namespace drawing
