// The real rasterjet module, loaded from its file: the version handshake, the installation of
// its slots and of the host's RasterServices, whole plots from a stack aligned to 4 bytes only,
// the module-load entry and what the file carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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
using testing_host::traceLines;

using InitializeFn = std::int32_t(ORV_CDECL*)(std::uint32_t, std::uint32_t, std::uint32_t,
                                              std::uint32_t);
using InstallFn = std::int32_t(ORV_CDECL*)(std::uint32_t, RasterServices*);

// Kept at file level because the rasteriser's signature has no context argument to carry a
// counter. Nothing sets it back to 0, so a second test that uses it must allow for earlier calls.
int gFakeCalls = 0;
// The module calls this through RasterServices, so its parameters and calling convention must
// match that slot. It leaves the plane alone and only counts.
std::int32_t ORV_CDECL countingRasterizer(const PlotPoint*, std::int32_t, const RasterBounds*,
                                          std::uint8_t*, std::int32_t, std::int32_t, std::int32_t,
                                          std::int32_t, std::int32_t) {
  ++gFakeCalls;
  return 0;
}

// Loads the module afresh for each test and looks up its two exports, but calls neither, so a test
// chooses its own handshake and installation. A fatal failure in SetUp keeps the test body from
// running with null pointers.
class RasterjetModule : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(module_.load(RASTERJET_MODULE, error)) << error;
    // The cast is unchecked: InitializeFn and InstallFn must agree with what the module really
    // exports.
    initialize_ = reinterpret_cast<InitializeFn>(module_.symbol("initialize"));
    install_ = reinterpret_cast<InstallFn>(module_.symbol("plotDriver_initialize"));
    ASSERT_NE(initialize_, nullptr);
    ASSERT_NE(install_, nullptr);
    testing_host::freshHost();
  }

  static std::vector<std::uint32_t> installedWords() {
    // 32 slots of 4 bytes each and then driverFlags, 132 bytes in all. This holds only where a
    // function pointer is 4 bytes.
    std::vector<std::uint32_t> words(33);
    std::memcpy(words.data(), &orvHost_plotStat()->driverEntries, 33 * 4);
    return words;
  }

  orvhost::LoadedModule module_;
  // Both pointers lead into module_'s code and are stale once it is unloaded.
  InitializeFn initialize_ = nullptr;
  InstallFn install_ = nullptr;
};

TEST_F(RasterjetModule, HandshakeAcceptsOnlyItsVersion) {
  PlotStat* stat = orvHost_plotStat();
  // A pattern other than zero makes even a write of zeros visible in the final comparison.
  std::memset(stat, 0x5A, sizeof *stat);
  const PlotStat before = *stat;
  EXPECT_EQ(initialize_(0, 0, 0, 0x550), 0);
  // The first three arguments may hold anything; the fourth alone decides.
  EXPECT_EQ(initialize_(0xFFFFFFFF, 0x80000000, 0xDEADBEEF, 0x550), 0);
  EXPECT_EQ(orvHost_errorCount(), 0);
  for (const std::uint32_t version : {0x54Fu, 0x551u, 0u}) {
    // The trace is compared as a whole, so the previous version's error must be cleared first.
    testing_host::clearCapture();
    EXPECT_EQ(initialize_(7, 8, 9, version), -1) << std::hex << version;
    EXPECT_EQ(traceLines(),
              std::vector<std::string>{"error rasterjet: version of this DLM must be 0x550."});
  }
  EXPECT_EQ(std::memcmp(stat, &before, sizeof before), 0) << "the handshake wrote PlotStat";
}

TEST_F(RasterjetModule, InstallationFillsItsSlotsAndKeepsTheRasterServices) {
  // Starting from 0 shows that the module's own slots are filled; starting from 0xA5 or 0xFF shows
  // that the other slots are set to zero, not merely left alone.
  for (const std::uint8_t fill : {0x00, 0xA5, 0xFF}) {
    std::memset(&orvHost_plotStat()->driverEntries, fill, 33 * 4);
    EXPECT_EQ(install_(0xFFFFFFFF, orvHost_rasterServices()), 0);
    const std::vector<std::uint32_t> words = installedWords();
    for (int slot = 0; slot < 32; ++slot) {
      const bool filled =
          slot == 0 || slot == 1 || slot == 4 || slot == 7 || slot == 9 || slot == 19;
      EXPECT_EQ(words[slot] != 0, filled) << "slot " << slot;
    }
    EXPECT_EQ(words[32], 1u) << "driverFlags";
  }
  // The slots draw through the record given at the last installation.
  RasterServices fake{};
  fake.rasterizeLineString = &countingRasterizer;
  EXPECT_EQ(install_(0, &fake), 0);
  PlotStat& stat = *orvHost_plotStat();
  stat.paperSizes[0] = {7, 1, {}};
  stat.stepSizeX = stat.stepSizeY = 1;
  stat.rasterModeCode = 80;
  const PlotDriverEntries& slots = stat.driverEntries;
  std::int32_t hostValue = 0;
  // Fatal on failure, because the slots called next need a plot that has begun.
  ASSERT_EQ(slots.beginPlot(&hostValue), 0);
  slots.selectPen(7);
  PlotPoint line[] = {{0, 0}, {7, 1}};
  const PointList list{2, line};
  slots.drawLineString(&list);
  // One line string with pen 7 in mode 80 reaches the rasteriser three times. Any count at all
  // shows that the second installation replaced the host's own services.
  EXPECT_EQ(gFakeCalls, 3);
  slots.endPlot();
  EXPECT_EQ(orvHost_liveBlocks(), 0);
}

// Every export and slot from a stack aligned to 4, 8 and 12 bytes below 16: whole plots in a
// compressed and a plain mode give the same job as from an aligned stack.
TEST_F(RasterjetModule, RunsFromAMisalignedStack) {
  // callWithMisalignedStack takes arguments as 32-bit words, which hold a whole pointer only in a
  // 32-bit process.
  auto address = [](const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
  };
  for (const std::int16_t mode : {84, 83}) {
    std::vector<std::uint8_t> aligned;
    // 0 must stay first: its job is the reference for the other three.
    for (const std::int32_t misalignment : {0, 4, 8, 12}) {
      // Each pass needs an empty capture, or its output would follow the job of the pass before.
      testing_host::freshHost();
      auto call = [&](const void* fn, std::vector<std::uint32_t> args) {
        return callWithMisalignedStack(fn, args.data(), static_cast<std::int32_t>(args.size()),
                                       misalignment);
      };
      EXPECT_EQ(call(reinterpret_cast<const void*>(initialize_), {0, 0, 0, 0x550}), 0u);
      // The refusal, -1, comes back as an unsigned word.
      EXPECT_EQ(call(reinterpret_cast<const void*>(initialize_), {0, 0, 0, 0x551}), 0xFFFFFFFFu);
      // The slots called below are taken from PlotStat, so the installation has to come before
      // beginPlot.
      EXPECT_EQ(
          call(reinterpret_cast<const void*>(install_), {0, address(orvHost_rasterServices())}),
          0u);
      PlotStat& stat = *orvHost_plotStat();
      stat.paperSizes[0] = {300, 40, {}};
      stat.stepSizeX = stat.stepSizeY = 1;
      stat.unitsCode = 6;
      stat.dotSize = 2.54 * 4;
      stat.rasterModeCode = mode;
      const PlotDriverEntries& slots = stat.driverEntries;
      std::int32_t hostValue = 0;
      PlotPoint line[] = {{3, 3}, {290, 30}, {150, 5}};
      PlotPoint dots[] = {{20, 20}, {280, 10}};
      const PointList lineList{3, line};
      const PointList dotList{2, dots};
      EXPECT_EQ(call(reinterpret_cast<const void*>(slots.beginPlot), {address(&hostValue)}), 0u);
      EXPECT_EQ(hostValue, 2);
      call(reinterpret_cast<const void*>(slots.setLineWeight), {3});
      for (const std::uint32_t pen : {1u, 7u, 6u}) {
        call(reinterpret_cast<const void*>(slots.selectPen), {pen});
        call(reinterpret_cast<const void*>(slots.drawLineString), {address(&lineList)});
        call(reinterpret_cast<const void*>(slots.drawPoints), {address(&dotList)});
        // Moves the line's middle point (y 30, 21, 12) and the first dot (x 20, 37, 54) so that
        // each pen draws something different. The arrays are made anew in each pass, so every
        // alignment sees the same shapes.
        line[1].y -= 9;
        dots[0].x += 17;
      }
      call(reinterpret_cast<const void*>(slots.endPlot), {});
      EXPECT_EQ(orvHost_liveBlocks(), 0);
      const std::vector<std::uint8_t> job = outputBytes();
      // Without a lower limit, two empty jobs would compare as equal and pass.
      EXPECT_GT(job.size(), 41u * 4);
      if (misalignment == 0) {
        aligned = job;
      } else {
        EXPECT_EQ(job, aligned) << "mode " << mode << ", misaligned by " << misalignment;
      }
    }
  }
}

#ifdef _WIN32
TEST_F(RasterjetModule, ModuleEntryReturnsOneForEveryReason) {
  // GetModuleHandleA does not add a reference, so it cannot keep the module loaded past the unload
  // below.
  const HMODULE handle = GetModuleHandleA(RASTERJET_MODULE);
  ASSERT_NE(handle, nullptr);
  pe::Image image;
  std::string error;
  ASSERT_TRUE(pe::read(RASTERJET_MODULE, image, error)) << error;
  ASSERT_NE(image.entryPointRva, 0u);
  // The entry point is stored relative to the image base, and the module handle is that base.
  const void* entry = reinterpret_cast<const std::uint8_t*>(handle) + image.entryPointRva;
  const auto base = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
  // The two thread reasons are sent by hand; the process reasons come from the loader, through the
  // real unload and load further down.
  for (const std::uint32_t reason : {DLL_THREAD_ATTACH, DLL_THREAD_DETACH}) {
    for (const std::int32_t misalignment : kStackMisalignments) {
      // The arguments of a DLL entry: module handle, reason and the reserved pointer.
      const std::uint32_t args[] = {base, reason, 0};
      EXPECT_EQ(callWithMisalignedStack(entry, args, 3, misalignment), 1u) << reason;
    }
  }
  EXPECT_TRUE(module_.unload());
  // Shows that the module has really left the process, so the next load runs its entry from the
  // start.
  EXPECT_EQ(GetModuleHandleA(RASTERJET_MODULE), nullptr);
  ASSERT_TRUE(module_.load(RASTERJET_MODULE, error)) << error;
  EXPECT_NE(module_.symbol("initialize"), nullptr);
}

// Reads the file without loading it, and so needs no fixture.
TEST(RasterjetFile, ExportsImportsAndDescription) {
  pe::Image image;
  std::string error;
  ASSERT_TRUE(pe::read(RASTERJET_MODULE, image, error)) << error;
  EXPECT_EQ(image.machine, 0x14C);  // i386
  EXPECT_EQ(image.exports, (std::vector<std::string>{"initialize", "plotDriver_initialize"}));
  std::vector<std::string> dlls;
  for (const pe::ImportedDll& dll : image.imports) dlls.push_back(dll.name);
  // Sorted because the order of imports in the file carries no meaning. The comparison is exact,
  // so a new DLL dependency fails here.
  std::sort(dlls.begin(), dlls.end());
  EXPECT_EQ(dlls, (std::vector<std::string>{"KERNEL32.dll", "ORVANTA.dll", "msvcrt.dll"}));
  for (const pe::ImportedDll& dll : image.imports) {
    // Only the names taken from the host are pinned; those from the two system libraries may
    // change freely.
    if (dll.name != "ORVANTA.dll") continue;
    std::vector<std::string> names = dll.names;
    std::sort(names.begin(), names.end());
    // strchr is expected from ORVANTA.dll, not from msvcrt.dll, so a build that takes it from the
    // C library fails.
    EXPECT_EQ(names, (std::vector<std::string>{"dlmSystem_displayError", "dlmSystem_orvFree",
                                               "dlmSystem_orvMalloc", "orvPlot_writeCommand",
                                               "plotStatP", "strchr"}));
  }
  EXPECT_EQ(image.fileDescription, "Orvanta DLM Builtin Functions");
}
#endif

}  // namespace
