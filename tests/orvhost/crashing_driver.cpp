// crashing_driver: a plot driver whose slots fail as a buggy module would, for the tests of how
// orvhost reports a crash. beginPlot writes through a null pointer; selectPen(1) runs an
// invalid instruction and selectPen(2) recurses until the stack runs out; endPlot does nothing.
#include "plot_driver.h"

namespace {

volatile int gDeeper = 1;

int recurse(int depth) {
  volatile char block[4096];
  block[0] = static_cast<char>(depth);
  if (gDeeper != 0) return recurse(depth + 1) + block[0];
  return block[0];
}

std::int32_t ORV_CDECL beginPlot(std::int32_t*) noexcept {
  *static_cast<volatile std::int32_t*>(nullptr) = 1;
  return 0;
}

void ORV_CDECL endPlot() noexcept {}

void ORV_CDECL selectPen(std::int32_t pen) noexcept {
  if (pen == 1) __builtin_trap();
  if (pen == 2) recurse(0);
}

constexpr PlotDriverEntries kEntries = [] {
  PlotDriverEntries entries{};
  entries.beginPlot = &beginPlot;
  entries.endPlot = &endPlot;
  entries.selectPen = &selectPen;
  return entries;
}();

}  // namespace

const PlotDriverDescription kThisPlotDriver = {"crashing_driver", &kEntries, nullptr};
