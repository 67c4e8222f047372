// The stand-in host library's own interface, for the orvhost program and the tests: it resets
// the library, hands out the PlotStat record and RasterServices, and returns what the modules
// sent (plot output) and what they called (the trace). Not part of the real host's exports.
//
// Pointers returned stay valid until the next orvHost_reset or until the next call into a
// module that adds output. Call from one thread at a time.
#pragma once

#include <cstdint>

#include "host_records.h"

extern "C" {

// Empties the output and the trace, zeroes PlotStat and cancels a pending allocation failure.
ORV_EXPORT void ORV_CDECL orvHost_reset();

ORV_EXPORT PlotStat* ORV_CDECL orvHost_plotStat();
ORV_EXPORT RasterServices* ORV_CDECL orvHost_rasterServices();

// Every byte that reached orvPlot_writeCommand since the last reset, in order.
ORV_EXPORT const std::uint8_t* ORV_CDECL orvHost_output(std::uint32_t* size);

// Trace lines are recorded only while enabled (off after load). The text holds one line per
// call, each ending in '\n'.
ORV_EXPORT void ORV_CDECL orvHost_setTracing(std::int32_t enabled);
ORV_EXPORT const char* ORV_CDECL orvHost_trace();

// The `callsAhead`-th following call of dlmSystem_orvMalloc returns null (1 = the next);
// 0 cancels.
ORV_EXPORT void ORV_CDECL orvHost_failAlloc(std::int32_t callsAhead);

// Counts since the last reset: beeps, messages shown, blocks obtained and not yet freed.
ORV_EXPORT std::int32_t ORV_CDECL orvHost_beepCount();
ORV_EXPORT std::int32_t ORV_CDECL orvHost_errorCount();
ORV_EXPORT std::int32_t ORV_CDECL orvHost_liveBlocks();
}
