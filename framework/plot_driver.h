// What each plot driver hands to the shared framework: its name, its entry block and the hook
// that receives the host's raster services at installation.
#pragma once

#include "host_records.h"

struct PlotDriverDescription {
  // The module's own name; it stands for the "%s" of the version message.
  const char* moduleName;
  // The driver's block of 32 slots and its flags word (0), copied into PlotStat on installation.
  const PlotDriverEntries* entries;
  // Called first by plotDriver_initialize with the host's RasterServices record (possibly
  // null); null for a driver that does not draw through the host.
  void (*install)(RasterServices* services);
};

// Defined once by each plot driver module.
extern const PlotDriverDescription kThisPlotDriver;

inline constexpr std::uint32_t kHostInterfaceVersion = 0x550;
inline constexpr char kVersionMessage[] = "%s: version of this DLM must be 0x%x.";

extern "C" {
// Version handshake: 0 when `version` is the host interface version this module was built for;
// otherwise shows the version message and returns -1. Reads nothing but `version`.
ORV_EXPORT std::int32_t ORV_CDECL initialize(std::uint32_t hostValue1, std::uint32_t hostValue2,
                                             std::uint32_t hostValue3,
                                             std::uint32_t version) noexcept;

// Installation: copies the driver's entry block into PlotStat, sets bit 0 of driverFlags and
// returns 0. `hostValue` is not used; `services` goes to the driver's install hook.
ORV_EXPORT std::int32_t ORV_CDECL plotDriver_initialize(std::uint32_t hostValue,
                                                        RasterServices* services) noexcept;
}
