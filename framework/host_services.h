// Services of the host library ORVANTA that the modules call.
//
// All are cdecl with C linkage. Plot drivers call them only from within the host's calls into
// their slots; the automation server calls them from its own server thread.
#pragma once

#include <cstdint>

#include "host_records.h"

extern "C" {

// Appends exactly `count` bytes, zeros included, to the current plot's output. The bytes are
// only read during the call. The drivers ignore the result.
std::int32_t ORV_CDECL orvPlot_writeCommand(const void* bytes, std::int32_t count);

// A new block of at least `size` bytes with undefined contents, or null when there is none.
void* ORV_CDECL dlmSystem_orvMalloc(std::uint32_t size);

// Releases a non-null block from dlmSystem_orvMalloc.
void ORV_CDECL dlmSystem_orvFree(void* block);

// Shows a printf-style message to the user as an error.
void ORV_CDECL dlmSystem_displayError(const char* format, ...);

// An audible signal; the drivers pass 2.
void ORV_CDECL orvUtil_beep(std::int32_t kind);

// The host library's strchr, exported under that name. The import library calls it
// orvLibrary_strchr so that it is never confused with the C runtime's function.
char* ORV_CDECL orvLibrary_strchr(const char* text, std::int32_t ch);

// Stores the host's value of `item` (for 131, 132, 133: an event handle) at `result`.
std::int32_t ORV_CDECL orvWin32_getInternalData(void* result, std::int32_t size, std::int32_t item,
                                                std::int32_t reserved1, std::int32_t reserved2);

// Prepares the host's script engine; 0 on success. The three values are not used.
std::int32_t ORV_CDECL orvScript_init(std::int32_t* value1, std::int32_t* value2,
                                      std::int32_t* value3);

// Creates a new host automation object and stores its interface `iid` at `object`; 0 on
// success, anything else is a failure. `outer` is the aggregating object or null.
std::int32_t ORV_CDECL orvScript_initOleAutomation(void* outer, const void* iid, void** object);

// Address of the current PlotStat record whenever the host calls into a plot driver. Read it
// at every access; never keep a copy.
extern ORV_IMPORT_DATA PlotStat* plotStatP;
}
