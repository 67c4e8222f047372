// Loading a plot driver into the stand-in host: load the module, reset the host library, run
// the version handshake and install the driver's slots into PlotStat.
#pragma once

#include <cstdint>
#include <string>

#include "host_records.h"
#include "module_loader.h"

namespace orvhost {

using InitializeFn = std::int32_t(ORV_CDECL*)(std::uint32_t, std::uint32_t, std::uint32_t,
                                              std::uint32_t version);
using PlotDriverInitializeFn = std::int32_t(ORV_CDECL*)(std::uint32_t, RasterServices*);

struct PlotDriver {
  LoadedModule module;
  InitializeFn initialize = nullptr;
  PlotDriverInitializeFn plotDriverInitialize = nullptr;
};

inline constexpr std::uint32_t kDefaultHostVersion = 0x550;

// A value as the host shows what is naturally hex (versions, statuses, flags): 0x550.
std::string hexText(std::uint32_t value);

// Loads `path` into `driver` and installs it, calling both exports under the stack skew in force
// (stack_skew.h). On failure (no such module, a missing export, a refused handshake) returns false
// with `error` saying which; the host library may then hold the trace of the handshake.
bool openPlotDriver(const std::string& path, std::uint32_t hostVersion, PlotDriver& driver,
                    std::string& error);

}  // namespace orvhost
