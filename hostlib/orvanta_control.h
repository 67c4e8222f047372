// The stand-in host library's own interface, for the orvhost program and the tests: it resets
// the library, hands out the PlotStat record and RasterServices, and returns what the modules
// sent (plot output) and what they called (the trace). Not part of the real host's exports.
//
// Pointers returned stay valid until the next orvHost_reset or until the next call into a
// module that adds output; the heap's texts until the next call that returns one. Call from one
// thread at a time.
#pragma once

#include <cstdint>

#include "host_records.h"

extern "C" {

// Empties the output and the trace, zeroes PlotStat, cancels a pending allocation failure and
// forgets the heap problems found so far. Blocks still live stay live, and the settings (tracing,
// fill byte) stay.
ORV_EXPORT void ORV_CDECL orvHost_reset();

ORV_EXPORT PlotStat* ORV_CDECL orvHost_plotStat();
ORV_EXPORT RasterServices* ORV_CDECL orvHost_rasterServices();

// Every byte that reached orvPlot_writeCommand since the last reset, in order.
ORV_EXPORT const std::uint8_t* ORV_CDECL orvHost_output(std::uint32_t* size);

// While a sink is set (until the next reset, or a null sink), every byte that reaches
// orvPlot_writeCommand is handed to it, in order, and not kept: for a host that saves the output
// as it comes. The bytes are valid only during the call.
typedef void(ORV_CDECL* OrvHostOutputSink)(const std::uint8_t* bytes, std::uint32_t size,
                                           void* context);
ORV_EXPORT void ORV_CDECL orvHost_setOutputSink(OrvHostOutputSink sink, void* context);

// Empties the trace collected so far, and nothing else: for a host that saves it as it goes.
ORV_EXPORT void ORV_CDECL orvHost_clearTrace();

// Trace lines are recorded only while enabled (off after load). The text holds one line per
// call, each ending in '\n'.
ORV_EXPORT void ORV_CDECL orvHost_setTracing(std::int32_t enabled);
ORV_EXPORT const char* ORV_CDECL orvHost_trace();

// The `callsAhead`-th following call of dlmSystem_orvMalloc returns null (1 = the next);
// 0 cancels.
ORV_EXPORT void ORV_CDECL orvHost_failAlloc(std::int32_t callsAhead);

// Counts since the last reset: beeps, messages shown.
ORV_EXPORT std::int32_t ORV_CDECL orvHost_beepCount();
ORV_EXPORT std::int32_t ORV_CDECL orvHost_errorCount();

// The host's heap (dlmSystem_orvMalloc and dlmSystem_orvFree): every block lies between guard
// bytes and starts filled with the fill byte; frees of unknown or freed blocks are caught.
//
// The byte that new blocks are filled with (the low 8 bits of `fill`); 0xA5 after load.
ORV_EXPORT void ORV_CDECL orvHost_setFillByte(std::int32_t fill);
// Names the call the host makes now, for the blocks obtained and the problems seen from now on
// (the text is copied; null names none). Checks the guards of the live blocks first.
ORV_EXPORT void ORV_CDECL orvHost_setCallSite(const char* label);
// Checks the guards of every live block, then returns every problem found since the last
// reset, one line each ending in '\n' (empty when there is none): a guard overwritten, a free of
// an unknown or an already freed block, each with the block's size and the calls involved.
ORV_EXPORT const char* ORV_CDECL orvHost_checkHeap();
// The blocks obtained and not yet freed, whenever obtained (a reset forgets none).
ORV_EXPORT std::int32_t ORV_CDECL orvHost_liveBlocks();
// The same blocks, the oldest first, one line each ending in '\n': "a block of SIZE bytes
// obtained during CALL".
ORV_EXPORT const char* ORV_CDECL orvHost_liveBlockList();
}
