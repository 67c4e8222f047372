/*
 * Brings a plot driver module to the point where it can plot: load it, look up both exports, reset
 * the host, shake hands, then install. The first step that fails ends the sequence with its own
 * error text. The host is reset only once both exports are found, so a file that is no plot driver
 * leaves it alone.
 */
#include "plot_session.h"

#include <cstdio>

#include "orvanta_control.h"
#include "stack_skew.h"

namespace orvhost {

std::string hexText(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

bool openPlotDriver(const std::string& path, std::uint32_t hostVersion, PlotDriver& driver,
                    std::string& error) {
  std::string reason;
  if (!driver.module.load(path, reason)) {
    error = "cannot load module " + path + ": " + reason;
    return false;
  }
  driver.initialize = reinterpret_cast<InitializeFn>(driver.module.symbol("initialize"));
  driver.plotDriverInitialize =
      reinterpret_cast<PlotDriverInitializeFn>(driver.module.symbol("plotDriver_initialize"));
  if (driver.initialize == nullptr || driver.plotDriverInitialize == nullptr) {
    error = path + " is not a plot driver: it lacks the export " +
            (driver.initialize == nullptr ? "initialize" : "plotDriver_initialize");
    return false;
  }
  orvHost_reset();
  orvHost_setCallSite("initialize");
  // Zero means the driver accepts this host version; on any other value plotDriver_initialize is
  // not called.
  const std::int32_t accepted = callModule(driver.initialize, 0u, 0u, 0u, hostVersion);
  if (accepted != 0) {
    error = path + " refused the handshake with host version " + hexText(hostVersion) +
            ": initialize returned " + std::to_string(accepted);
    return false;
  }
  orvHost_setCallSite("plotDriver_initialize");
  callModule(driver.plotDriverInitialize, 0u, orvHost_rasterServices());
  return true;
}

}  // namespace orvhost
