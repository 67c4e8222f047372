// Each plot driver, loaded and unloaded as a host does it, again and again: load, version
// handshake, installation, a small plot, unload. After a warm-up, the run must leave the process
// as it found it: no handle, thread or memory more than the limits allow (growth_limits.h), the
// module unmapped after every unload, every block of the host's allocator given back.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "cycle_counts.h"
#include "growth_limits.h"
#include "journal.h"
#include "orvanta_control.h"
#include "plot_session.h"
#include "process_figures.h"

namespace {

struct DriverCase {
  const char* name;
  const char* path;
  const char* journal;  // the small plot of each cycle
};

constexpr char kPenPlot[] =
    "set stepSizeX 0.025\n"
    "set penOffset 0.05\n"
    "beginPlot\n"
    "selectPen 2\n"
    "drawLineString 0,0 400,0 400,300 0,300 0,0\n"
    "moveTo 50,50\n"
    "drawLineString 50,50 350,250\n"
    "penUp\n"
    "endPlot\n";

constexpr char kRasterPlot[] =
    "set paperIndex 0\n"
    "set paperSizes[0] 63 31\n"
    "set stepSizeX 1\n"
    "set stepSizeY 1\n"
    "set unitsCode 4\n"
    "set rasterModeCode 84\n"
    "set dotSize 3\n"
    "beginPlot\n"
    "expect status 0\n"
    "setLineWeight 2\n"
    "selectPen 1\n"
    "drawLineString 0,0 63,31\n"
    "selectPen 7\n"
    "drawLineString 0,31 63,0\n"
    "drawPoints 10,10 20,20\n"
    "endPlot\n";

const DriverCase kDrivers[] = {
    {"penplot", PENPLOT_MODULE, kPenPlot},
    {"rasterjet", RASTERJET_MODULE, kRasterPlot},
};

// One cycle; false with `problem` set when any step of it failed.
bool plotCycle(const DriverCase& driverCase, std::string& problem) {
  {
    orvhost::PlotDriver driver;
    if (!orvhost::openPlotDriver(driverCase.path, orvhost::kDefaultHostVersion, driver, problem)) {
      return false;
    }
    orvhost::JournalPlayer player(driverCase.name);
    std::istringstream journal(driverCase.journal);
    if (!player.play(journal, problem)) return false;
    std::uint32_t size = 0;
    orvHost_output(&size);
    if (size == 0) {
      problem = "the plot wrote nothing";
      return false;
    }
    if (orvHost_liveBlocks() != 0) {
      problem = std::to_string(orvHost_liveBlocks()) + " blocks of the host allocator still live";
      return false;
    }
    if (!driver.module.unload()) {
      problem = "FreeLibrary failed: " + std::to_string(GetLastError());
      return false;
    }
  }
  if (GetModuleHandleA(driverCase.path) != nullptr) {
    problem = "the module is still mapped after its unload";
    return false;
  }
  return true;
}

class PlotDriverCycles : public ::testing::TestWithParam<DriverCase> {};

TEST_P(PlotDriverCycles, LeaveNothingBehind) {
  const DriverCase& driverCase = GetParam();
  const int cycles = cycles::scaledCount(cycles::kPlotDriverCycles);
  std::string problem;
  for (int i = 0; i < cycles::kPlotDriverWarmUpCycles; ++i) {
    ASSERT_TRUE(plotCycle(driverCase, problem)) << "warm-up cycle " << i << ": " << problem;
  }
  cycles::measureProcess();  // its own first-use allocations, before the figures that count
  const cycles::ProcessFigures before = cycles::measureProcess();
  const DWORD start = GetTickCount();
  for (int i = 0; i < cycles; ++i) {
    ASSERT_TRUE(plotCycle(driverCase, problem)) << "cycle " << i << ": " << problem;
  }
  const DWORD spent = GetTickCount() - start;
  const cycles::ProcessFigures after = cycles::measureProcess();

  std::printf(
      "%s: %d cycles in %lu ms (%s)\n  after the warm-up: %s\n  at the end:        %s\n"
      "  change: %s\n",
      driverCase.name, cycles, static_cast<unsigned long>(spent), cycles::figureSources().c_str(),
      cycles::describe(before).c_str(), cycles::describe(after).c_str(),
      cycles::describeChange(before, after).c_str());
  EXPECT_EQ(cycles::exceededLimits(before, after, cycles::kCycleLimits), std::vector<std::string>{})
      << driverCase.name << " after " << cycles << " cycles";
}

INSTANTIATE_TEST_SUITE_P(Drivers, PlotDriverCycles, ::testing::ValuesIn(kDrivers),
                         [](const ::testing::TestParamInfo<DriverCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
