// The raster driver's slots. They keep the module's one RasterPage, read the host's settings
// through plotStatP, take the bitmap from the host allocator and have the host's rasteriser draw
// into it; nothing is sent before endPlot. None of them reports a failure other than beginPlot's
// status. The host calls them one at a time on its own thread; no locks are taken.
//
// State: between pages (pageBits null) or on a page (from a beginPlot that returned 0 to the
// next endPlot). Drawing calls between pages draw nothing; a beginPlot on a page gives that page
// back first.
#pragma once

#include <cstdint>

#include "host_records.h"
#include "raster_page.h"

namespace rasterjet {

// The module's page state, for the slots and for tests.
RasterPage& pageState();

// plotDriver_initialize's hook: keeps the host's RasterServices record (possibly null; then
// drawing calls make no rasteriser call).
void installRasterServices(RasterServices* services);

// Slot 0: stores 2 at `hostValue`, sizes the page from PlotStat, allocates the bitmap and fills
// it. Returns 0 when the page is ready, 0x8000 when it cannot be held (no memory, or a page that
// is degenerate or too large to address).
std::int32_t ORV_CDECL beginPlot(std::int32_t* hostValue) noexcept;
// Slot 1: writes the held page as a PCL job and frees it; then, in every case, resets the page
// fields (pageBits, bounds, bytesPerRow, plane offsets, lineWeight, colorIndex).
void ORV_CDECL endPlot() noexcept;
// Slot 4: currentPen = low 16 bits of `pen`; colorIndex from the low 3 bits.
void ORV_CDECL selectPen(std::int32_t pen) noexcept;
// Slot 9: the width of the line strings that follow.
void ORV_CDECL setLineWeight(std::int32_t width) noexcept;
// Slot 7: the rasteriser draws the list, passed through, into the planes of the colour index.
void ORV_CDECL drawLineString(const PointList* list) noexcept;
// Slot 19: each point becomes a stroke from (x - h, y + h) to (x + h, y + h) of width 2h, where
// h = trunc(dotSize x dotScale / 2). Draws nothing when 2h would not fit an int32, and skips a
// point whose stroke ends do not fit int32 coordinates.
void ORV_CDECL drawPoints(const PointList* list) noexcept;

}  // namespace rasterjet
