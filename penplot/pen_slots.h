// The pen plotter driver's slots and internal operations. Each reads and updates the host's
// PlotStat (through plotStatP) and sends its bytes through orvPlot_writeCommand, one call per
// single-byte command, two bytes for SELECT_PEN, and a move in its command pieces. None of them
// fails or reports anything; the host calls them one at a time on its own thread.
#pragma once

#include <cstdint>

#include "host_records.h"

namespace penplot {

// Slot 0: stores 2 at `hostValue`, sends BEGIN_PLOT and a pen-up, zeroes the tracked position,
// runs the start prompt action. Returns 0.
std::int32_t ORV_CDECL beginPlot(std::int32_t* hostValue) noexcept;
// Slot 1: back to pen 1 and to the origin, END_PLOT, end prompt action.
void ORV_CDECL endPlot() noexcept;
// Slot 4: pen-up, pen-offset compensation, SELECT_PEN, pen-change prompt action for pens > 1.
void ORV_CDECL selectPen(std::int32_t pen) noexcept;
// Slot 6: pen-up, then the relative move to the point (x = -1: stay).
void ORV_CDECL moveTo(const PlotPoint* point) noexcept;
// Slot 7: a connected line through the points; a list with no points sends nothing.
void ORV_CDECL drawLineString(const PointList* list) noexcept;
// Slot 8: sends PEN_UP, even when the pen is up.
void ORV_CDECL penUp() noexcept;

void penDown();
void promptAction(std::int32_t code);
// Sends one relative move, split into several commands where one cannot carry it, and hands
// back in dx, dy the deltas that the stream really moves.
void writeRelativeMove(std::int64_t& dx, std::int64_t& dy);

}  // namespace penplot
