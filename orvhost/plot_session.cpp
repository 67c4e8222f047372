#include "plot_session.h"

#include <cstdio>

#include "orvanta_control.h"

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
  const std::int32_t accepted = driver.initialize(0, 0, 0, hostVersion);
  if (accepted != 0) {
    error = path + " refused the handshake with host version " + hexText(hostVersion) +
            ": initialize returned " + std::to_string(accepted);
    return false;
  }
  driver.plotDriverInitialize(0, orvHost_rasterServices());
  return true;
}

}  // namespace orvhost
