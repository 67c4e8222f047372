// Every plot driver module, loaded from its file through the platform's loader: the version
// handshake, the installation of its slots into PlotStat, whole plots from stacks aligned to 4
// bytes only, the module-load entry, and (Win32) what the built file carries. One table row per
// module says what sets it apart; every test runs on every row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host_capture.h"
#include "misaligned_call.h"
#include "module_loader.h"
#include "orvanta_control.h"

#ifdef _WIN32
#include <windows.h>

#include "pe_file.h"
#endif

namespace {

using testing_host::outputBytes;
using testing_host::outputHex;
using testing_host::traceLines;

using InitializeFn = std::int32_t(ORV_CDECL*)(std::uint32_t, std::uint32_t, std::uint32_t,
                                              std::uint32_t);
using InstallFn = std::int32_t(ORV_CDECL*)(std::uint32_t, RasterServices*);

enum Slot : int {
  BEGIN_PLOT = 0,
  END_PLOT = 1,
  SELECT_PEN = 4,
  MOVE_TO = 6,
  DRAW_LINE_STRING = 7,
  PEN_UP = 8,
  SET_LINE_WEIGHT = 9,
  DRAW_POINTS = 19,
};

// One call of a slot, with the argument that its slot takes: `value` for selectPen and
// setLineWeight, `points` for moveTo (the first point), drawLineString and drawPoints, the host's
// out value for beginPlot. `returns`, where not negative, is the result the slot must give.
struct SlotCall {
  Slot slot;
  std::uint32_t value = 0;
  std::vector<PlotPoint> points = {};
  std::int64_t returns = -1;
};

// A whole plot: the PlotStat settings it runs with, then its calls.
struct Plot {
  const char* name;
  std::function<void(PlotStat&)> setUp;
  std::vector<SlotCall> calls;
  const char* expectedOutput = nullptr;  // the bytes in hex; null: only the same from every stack
  std::size_t outputLongerThan = 0;      // bytes
  std::int32_t beeps = 0;
};

struct DriverModule {
  const char* name;        // the module's own name, as its version message gives it
  const char* file;        // in the test program's folder
  std::vector<int> slots;  // the slots it installs; the others stay empty
  std::vector<Plot> plots;
  std::vector<std::string> hostImports;  // everything it imports from ORVANTA.dll, sorted
};

// The raster plots share their calls: three pens, each with a line string and two dots.
std::vector<SlotCall> rasterCalls() {
  std::vector<SlotCall> calls = {{.slot = BEGIN_PLOT, .returns = 0},
                                 {.slot = SET_LINE_WEIGHT, .value = 3}};
  std::int32_t lineY = 30;
  std::int32_t dotX = 20;
  for (const std::uint32_t pen : {1u, 7u, 6u}) {
    calls.push_back({.slot = SELECT_PEN, .value = pen});
    calls.push_back({.slot = DRAW_LINE_STRING, .points = {{3, 3}, {290, lineY}, {150, 5}}});
    calls.push_back({.slot = DRAW_POINTS, .points = {{dotX, 20}, {280, 10}}});
    lineY -= 9;
    dotX += 17;
  }
  calls.push_back({.slot = END_PLOT});
  return calls;
}

// A raster plot of those calls on a page of 300 x 40 dots, in raster mode `mode`; each makes a
// whole job of rows.
Plot rasterPlot(const char* name, std::int16_t mode) {
  return {.name = name,
          .setUp =
              [mode](PlotStat& stat) {
                stat.paperSizes[0] = {300, 40, {}};
                stat.stepSizeX = stat.stepSizeY = 1;
                stat.unitsCode = 6;
                stat.dotSize = 2.54 * 4;
                stat.rasterModeCode = mode;
              },
          .calls = rasterCalls(),
          .outputLongerThan = 41 * 4};
}

void PrintTo(const DriverModule& module, std::ostream* out) {
  *out << module.name;
}

const DriverModule kDriverModules[] = {
    {.name = "penplot",
     .file = PENPLOT_MODULE,
     .slots = {BEGIN_PLOT, END_PLOT, SELECT_PEN, MOVE_TO, DRAW_LINE_STRING, PEN_UP},
     .plots = {{.name = "pen change, line strings, a move away and the end prompt",
                .setUp =
                    [](PlotStat& stat) {
                      stat.penOffset = 100;
                      stat.stepSizeX = 0.25;
                      stat.penChangeAction = 1;
                      stat.endAction = 4;
                    },
                .calls = {{.slot = BEGIN_PLOT, .returns = 0},
                          {.slot = SELECT_PEN, .value = 2},
                          {.slot = DRAW_LINE_STRING, .points = {{100, 50}, {105, 47}, {305, 47}}},
                          {.slot = DRAW_LINE_STRING, .points = {{305, 47}, {305, 100}}},
                          {.slot = MOVE_TO, .points = {{-1, 5}}},
                          {.slot = PEN_UP},
                          {.slot = END_PLOT}},
                .expectedOutput = "06 00 00 02 71 03 00 20 64 32 01 20 05 FD 40 00 C8 00 00 20 "
                                  "00 35 00 00 00 40 00 00 01 90 02 70 00 40 FE CF FF 9C 0F",
                .beeps = 1}},
     .hostImports = {"dlmSystem_displayError", "orvPlot_writeCommand", "orvUtil_beep",
                     "plotStatP"}},
    {.name = "rasterjet",
     .file = RASTERJET_MODULE,
     .slots = {BEGIN_PLOT, END_PLOT, SELECT_PEN, DRAW_LINE_STRING, SET_LINE_WEIGHT, DRAW_POINTS},
     .plots =
         {
             rasterPlot("KCMY planes, compressed rows", 84),
             rasterPlot("indexed plane, plain rows", 83),
         },
     .hostImports = {"dlmSystem_displayError", "dlmSystem_orvFree", "dlmSystem_orvMalloc",
                     "orvPlot_writeCommand", "plotStatP", "strchr"}},
};

std::uint32_t address(const void* p) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

class PlotDriverModule : public ::testing::TestWithParam<DriverModule> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(module_.load(GetParam().file, error)) << error;
    initialize_ = reinterpret_cast<InitializeFn>(module_.symbol("initialize"));
    install_ = reinterpret_cast<InstallFn>(module_.symbol("plotDriver_initialize"));
    ASSERT_NE(initialize_, nullptr);
    ASSERT_NE(install_, nullptr);
    testing_host::freshHost();
  }

  // The 33 installed words: 32 slots, then driverFlags.
  static std::vector<std::uint32_t> installedWords() {
    std::vector<std::uint32_t> words(kPlotDriverEntryWords);
    std::memcpy(words.data(), &orvHost_plotStat()->driverEntries, words.size() * 4);
    return words;
  }

  // Plays `calls` through the installed slots from a stack `misalignment` bytes off a 16-byte
  // boundary, checking the results that the calls name.
  static void play(const std::vector<SlotCall>& calls, std::int32_t misalignment) {
    const std::vector<std::uint32_t> slots = installedWords();
    std::int32_t hostValue = 0;
    for (const SlotCall& c : calls) {
      std::vector<PlotPoint> points = c.points;  // the records take them as writable
      const PointList list{static_cast<std::int32_t>(points.size()), points.data()};
      std::vector<std::uint32_t> args;
      switch (c.slot) {
        case BEGIN_PLOT:
          args = {address(&hostValue)};
          break;
        case SELECT_PEN:
        case SET_LINE_WEIGHT:
          args = {c.value};
          break;
        case MOVE_TO:
          args = {address(points.data())};
          break;
        case DRAW_LINE_STRING:
        case DRAW_POINTS:
          args = {address(&list)};
          break;
        case END_PLOT:
        case PEN_UP:
          break;
      }
      const std::uint32_t result =
          callWithMisalignedStack(reinterpret_cast<const void*>(slots[c.slot]), args.data(),
                                  static_cast<std::int32_t>(args.size()), misalignment);
      if (c.returns >= 0) {
        EXPECT_EQ(result, static_cast<std::uint32_t>(c.returns)) << "slot " << c.slot;
      }
      if (c.slot == BEGIN_PLOT) {
        EXPECT_EQ(hostValue, 2) << "beginPlot's value for the host";
      }
    }
  }

  orvhost::LoadedModule module_;
  InitializeFn initialize_ = nullptr;
  InstallFn install_ = nullptr;
};

TEST_P(PlotDriverModule, HandshakeAcceptsOnlyItsVersion) {
  // Fill PlotStat with a pattern: the handshake must leave it alone.
  PlotStat* stat = orvHost_plotStat();
  std::memset(stat, 0x5A, sizeof *stat);
  const PlotStat before = *stat;

  const std::uint32_t junk[][3] = {{0, 0, 0}, {1, 2, 3}, {0xFFFFFFFF, 0x80000000, 0xDEADBEEF}};
  for (const auto& args : junk) {
    EXPECT_EQ(initialize_(args[0], args[1], args[2], 0x550), 0);
  }
  EXPECT_EQ(orvHost_errorCount(), 0);

  const std::string message =
      std::string("error ") + GetParam().name + ": version of this DLM must be 0x550.";
  for (const std::uint32_t version : {0x54Fu, 0x551u, 0u, 0x5500u}) {
    orvHost_reset();
    orvHost_setTracing(1);
    std::memcpy(stat, &before, sizeof before);
    EXPECT_EQ(initialize_(7, 8, 9, version), -1) << std::hex << version;
    EXPECT_EQ(traceLines(), std::vector<std::string>{message}) << std::hex << version;
    EXPECT_EQ(std::memcmp(stat, &before, sizeof before), 0) << "the handshake wrote PlotStat";
  }
}

TEST_P(PlotDriverModule, InstallationFillsExactlyItsSlotsAndSetsTheFlag) {
  struct Case {
    std::uint8_t fill;
    std::uint32_t hostValue;
    RasterServices* services;
  };
  for (const Case c : {Case{0x00, 0, nullptr}, Case{0xA5, 0xFFFFFFFF, nullptr},
                       Case{0xFF, 12345, orvHost_rasterServices()}}) {
    std::memset(&orvHost_plotStat()->driverEntries, c.fill, kPlotDriverEntryWords * 4);
    EXPECT_EQ(install_(c.hostValue, c.services), 0);
    const std::vector<std::uint32_t> words = installedWords();
    for (int slot = 0; slot < kPlotDriverSlotCount; ++slot) {
      const std::vector<int>& filled = GetParam().slots;
      EXPECT_EQ(words[slot] != 0, std::find(filled.begin(), filled.end(), slot) != filled.end())
          << "slot " << slot << " after filling with " << int{c.fill};
    }
    EXPECT_EQ(words[kPlotDriverSlotCount], 1u) << "driverFlags";
    EXPECT_EQ(outputHex(), "") << "installation sends nothing";
  }
  // A second installation changes nothing.
  const std::vector<std::uint32_t> first = installedWords();
  EXPECT_EQ(install_(0, orvHost_rasterServices()), 0);
  EXPECT_EQ(installedWords(), first);
}

// The host may be built by another compiler and only keep the stack 4-byte aligned: every
// export and slot runs from such a stack, through whole plots, and sends what it sends from an
// aligned one.
TEST_P(PlotDriverModule, RunsFromAMisalignedStack) {
  for (const Plot& plot : GetParam().plots) {
    SCOPED_TRACE(plot.name);
    std::vector<std::uint8_t> aligned;
    for (const std::int32_t misalignment : {0, 4, 8, 12}) {
      SCOPED_TRACE("stack misaligned by " + std::to_string(misalignment));
      const std::uint32_t probe = callWithMisalignedStack(
          reinterpret_cast<const void*>(&stackPointerAtCall), nullptr, 0, misalignment);
      ASSERT_EQ((probe + misalignment) % 16, 0u) << "the helper itself";

      testing_host::freshHost();
      auto call = [&](const void* fn, std::vector<std::uint32_t> args) {
        return callWithMisalignedStack(fn, args.data(), static_cast<std::int32_t>(args.size()),
                                       misalignment);
      };
      EXPECT_EQ(call(reinterpret_cast<const void*>(initialize_), {0, 0, 0, 0x550}), 0u);
      EXPECT_EQ(call(reinterpret_cast<const void*>(initialize_), {0, 0, 0, 0x551}), 0xFFFFFFFFu);
      EXPECT_EQ(
          call(reinterpret_cast<const void*>(install_), {0, address(orvHost_rasterServices())}),
          0u);
      plot.setUp(*orvHost_plotStat());
      testing_host::clearCapture();
      play(plot.calls, misalignment);

      EXPECT_EQ(orvHost_liveBlocks(), 0);
      EXPECT_EQ(orvHost_beepCount(), plot.beeps);
      const std::vector<std::uint8_t> output = outputBytes();
      EXPECT_GT(output.size(), plot.outputLongerThan);
      if (misalignment == 0) {
        aligned = output;
        if (plot.expectedOutput != nullptr) {
          EXPECT_EQ(outputHex(), plot.expectedOutput);
        }
      } else {
        EXPECT_EQ(output, aligned) << "differs from the plot from an aligned stack";
      }
    }
  }
}

#ifdef _WIN32
// The platform's entry point answers 1 for every reason, also from a misaligned stack, and the
// module unloads and loads again.
TEST_P(PlotDriverModule, ModuleEntryReturnsOneForEveryReason) {
  const char* file = GetParam().file;
  const HMODULE handle = GetModuleHandleA(file);
  ASSERT_NE(handle, nullptr);
  pe::Image image;
  std::string error;
  ASSERT_TRUE(pe::read(file, image, error)) << error;
  ASSERT_NE(image.entryPointRva, 0u);
  const void* entry = reinterpret_cast<const std::uint8_t*>(handle) + image.entryPointRva;
  for (const std::uint32_t reason : {DLL_THREAD_ATTACH, DLL_THREAD_DETACH}) {
    for (const std::int32_t misalignment : kStackMisalignments) {
      const std::uint32_t args[] = {address(handle), reason, 0};
      EXPECT_EQ(callWithMisalignedStack(entry, args, 3, misalignment), 1u) << reason;
    }
  }
  // Load and unload go through the same entry; a failing one would fail these calls.
  EXPECT_TRUE(module_.unload());
  EXPECT_EQ(GetModuleHandleA(file), nullptr);
  ASSERT_TRUE(module_.load(file, error)) << error;
  EXPECT_NE(module_.symbol("initialize"), nullptr);
}

// What the built file carries: exactly its two exports, imports only from the host library,
// KERNEL32 and the C runtime (from the host library exactly what the row names), and its
// description.
TEST_P(PlotDriverModule, FileCarriesItsExportsImportsAndDescription) {
  pe::Image image;
  std::string error;
  ASSERT_TRUE(pe::read(GetParam().file, image, error)) << error;
  EXPECT_EQ(image.machine, 0x14C);  // i386
  EXPECT_EQ(image.exports, (std::vector<std::string>{"initialize", "plotDriver_initialize"}));
  std::vector<std::string> dlls;
  for (const pe::ImportedDll& dll : image.imports) dlls.push_back(dll.name);
  std::sort(dlls.begin(), dlls.end());
  EXPECT_EQ(dlls, (std::vector<std::string>{"KERNEL32.dll", "ORVANTA.dll", "msvcrt.dll"}));
  for (const pe::ImportedDll& dll : image.imports) {
    if (dll.name != "ORVANTA.dll") continue;
    std::vector<std::string> names = dll.names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, GetParam().hostImports);
    EXPECT_EQ(dll.ordinals, std::vector<std::uint16_t>{}) << "imports from the host by ordinal";
  }
  EXPECT_EQ(image.fileDescription, "Orvanta DLM Builtin Functions");
}
#endif

INSTANTIATE_TEST_SUITE_P(EveryPlotDriver, PlotDriverModule, ::testing::ValuesIn(kDriverModules),
                         [](const ::testing::TestParamInfo<DriverModule>& info) {
                           return std::string(info.param.name);
                         });

// rasterjet alone draws through the host: its slots use the RasterServices record given at the
// last installation.
int gFakeCalls = 0;
std::int32_t ORV_CDECL countingRasterizer(const PlotPoint*, std::int32_t, const RasterBounds*,
                                          std::uint8_t*, std::int32_t, std::int32_t, std::int32_t,
                                          std::int32_t, std::int32_t) {
  ++gFakeCalls;
  return 0;
}

TEST(RasterjetModule, SlotsDrawThroughTheLastInstalledRasterServices) {
  orvhost::LoadedModule module;
  std::string error;
  ASSERT_TRUE(module.load(RASTERJET_MODULE, error)) << error;
  const auto install = reinterpret_cast<InstallFn>(module.symbol("plotDriver_initialize"));
  ASSERT_NE(install, nullptr);
  testing_host::freshHost();
  EXPECT_EQ(install(0xFFFFFFFF, orvHost_rasterServices()), 0);
  RasterServices fake{};
  fake.rasterizeLineString = &countingRasterizer;
  EXPECT_EQ(install(0, &fake), 0);
  PlotStat& stat = *orvHost_plotStat();
  stat.paperSizes[0] = {7, 1, {}};
  stat.stepSizeX = stat.stepSizeY = 1;
  stat.rasterModeCode = 80;
  const PlotDriverEntries& slots = stat.driverEntries;
  std::int32_t hostValue = 0;
  ASSERT_EQ(slots.beginPlot(&hostValue), 0);
  slots.selectPen(7);
  PlotPoint line[] = {{0, 0}, {7, 1}};
  const PointList list{2, line};
  slots.drawLineString(&list);
  EXPECT_EQ(gFakeCalls, 3) << "one call for each of the three planes of pen 7";
  slots.endPlot();
  EXPECT_EQ(orvHost_liveBlocks(), 0);
}

}  // namespace
