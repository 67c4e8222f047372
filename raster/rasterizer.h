// The line rasteriser: points, width and a plane in, bits out; no host state. The stand-in host
// hands it to plot drivers in RasterServices, behind its trace (hostlib/raster_service.h).
//
// Line shape: a line string of width W covers every pixel whose centre lies within max(W, 1) / 2
// of one of its segments, so ends and joins are round; a single point is a round dot, and a
// width of 1 or less (0 and negative widths included) draws a line one pixel thick. Pixel
// centres sit on whole dots: pixel (x, y) is the one at device x, y. Device Y lies in the row of
// the same number counted from yMin (row y - yMin), device X in the column x - xMin, so that a
// page sent from its last row to its first prints upright.
//
// Plane layout: (yMax - yMin + 1) rows of bytesPerRow bytes; 1, 2, 4 or 8 bits a pixel, the
// first pixel of a byte in its most significant bits, as PCL reads it. Only pixels within
// bounds and within the row's bytes are written, whatever the points, the width or the bounds;
// nothing is drawn for null pointers, a count below 1, bytesPerRow below 1, an empty extent or
// another pixel size. The value is cut to the pixel's bits.
#pragma once

#include <cstdint>

#include "host_records.h"

namespace orvhost {

// Draws as above; the result is 0.
std::int32_t rasterizeLineString(const PlotPoint* points, std::int32_t count,
                                 const RasterBounds* bounds, std::uint8_t* plane,
                                 std::int32_t bytesPerRow, std::int32_t bitsPerPixel,
                                 std::int32_t reserved, std::int32_t value, std::int32_t width);

}  // namespace orvhost
