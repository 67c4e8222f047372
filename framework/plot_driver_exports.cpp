// The two exports that every plot driver shares: version handshake and installation.
#include "host_services.h"
#include "plot_driver.h"

std::int32_t ORV_CDECL initialize(std::uint32_t, std::uint32_t, std::uint32_t,
                                  std::uint32_t version) noexcept {
  if (version == kHostInterfaceVersion) return 0;
  dlmSystem_displayError(kVersionMessage, kThisPlotDriver.moduleName,
                         static_cast<unsigned>(kHostInterfaceVersion));
  return -1;
}

std::int32_t ORV_CDECL plotDriver_initialize(std::uint32_t, RasterServices* services) noexcept {
  if (kThisPlotDriver.install != nullptr) kThisPlotDriver.install(services);
  PlotStat* stat = plotStatP;
  // The copy replaces the whole block, null slots and flags word included, so nothing of a driver
  // installed earlier stays behind. Bit 0 is set after it because the copied flags word would
  // overwrite the bit.
  stat->driverEntries = *kThisPlotDriver.entries;
  stat->driverEntries.driverFlags |= 1u;
  return 0;
}
