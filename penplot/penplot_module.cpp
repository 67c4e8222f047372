// The pen plotter driver's entry block: slots 0, 1, 4, 6, 7 and 8; all others empty.
#include "pen_slots.h"
#include "plot_driver.h"

namespace {

constexpr PlotDriverEntries kPenPlotEntries = [] {
  PlotDriverEntries entries{};
  entries.beginPlot = &penplot::beginPlot;
  entries.endPlot = &penplot::endPlot;
  entries.selectPen = &penplot::selectPen;
  entries.moveTo = &penplot::moveTo;
  entries.drawLineString = &penplot::drawLineString;
  entries.penUp = &penplot::penUp;
  return entries;
}();

}  // namespace

const PlotDriverDescription kThisPlotDriver = {"penplot", &kPenPlotEntries, nullptr};
