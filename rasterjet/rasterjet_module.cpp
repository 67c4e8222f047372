// The raster driver's entry block: slots 0, 1, 4, 7, 9 and 19; all others empty.
#include "plot_driver.h"
#include "raster_slots.h"

namespace {

constexpr PlotDriverEntries kRasterJetEntries = [] {
  // Value-initialisation leaves the slots not assigned below empty.
  PlotDriverEntries entries{};
  entries.beginPlot = &rasterjet::beginPlot;
  entries.endPlot = &rasterjet::endPlot;
  entries.selectPen = &rasterjet::selectPen;
  entries.drawLineString = &rasterjet::drawLineString;
  entries.setLineWeight = &rasterjet::setLineWeight;
  entries.drawPoints = &rasterjet::drawPoints;
  return entries;
}();

}  // namespace

// The description holds the table's address, not a copy; the table is a namespace-scope constant,
// so it lives as long as the module.
const PlotDriverDescription kThisPlotDriver = {"rasterjet", &kRasterJetEntries,
                                               &rasterjet::installRasterServices};
