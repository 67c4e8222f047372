// The PCL raster job of a held page. Writes through the host's orvPlot_writeCommand, one call
// for each command and one for each block of row data; takes its one scratch buffer from the
// host allocator and gives it back. Runs on the host's calling thread, inside endPlot.
#pragma once

#include "raster_page.h"

namespace rasterjet {

// Writes `page` (which must hold a bitmap) as one job: printer reset, 300 dpi, the colour
// set-up of the mode, cursor to the origin, the raster width, run-length compression when rows
// are compressed, start of raster graphics, every row from the last to the first with one
// transfer per plane (mode 3: black first), end of raster graphics, printer reset. When the
// scratch buffer of 2 x bytesPerRow cannot be had the job has no rows but is complete
// otherwise. Results of the writes are not examined. Reads the bitmap once, in one pass, asking
// for the rows to come a little ahead of time; copies nothing. Does not free the page.
void writePclPage(const RasterPage& page);

}  // namespace rasterjet
