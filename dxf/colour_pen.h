// A DXF colour as a driver pen: the AutoCAD Color Index (ACI) as RGB, and the pen that a
// resolved colour draws with. Pure functions.
//
// By colour, a colour goes to the nearest of the drivers' seven ink colours (pen 1 cyan to 7
// black); black, white (black on paper) and greys go to pen 7, so that nothing a CAD program
// would plot vanishes. By number, ACI 1 to 8 are pens 1 to 8 and every other colour goes by
// colour.
#pragma once

#include "pen_map.h"

namespace dxf {

// The RGB of ACI 1 to 255 (others: ACI 7).
drawing::Rgb aciRgb(int aci);

// A resolved colour: an ACI 1..255, or a true colour (aci 0).
struct Colour {
  int aci = 7;
  drawing::Rgb rgb{255, 255, 255};
};

Colour fromAci(int aci);
// A true colour, group 420: 0x00RRGGBB.
Colour fromTrueColour(std::int64_t value);

int penOf(const Colour& colour, drawing::PenMapping mapping);

}  // namespace dxf
