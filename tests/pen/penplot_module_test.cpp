// The real penplot module, loaded from its file: the version handshake, the installation of its
// slots into PlotStat, calls from a stack aligned to 4 bytes only, and the module-load entry.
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

using testing_host::outputHex;
using testing_host::traceLines;

using InitializeFn = std::int32_t(ORV_CDECL*)(std::uint32_t, std::uint32_t, std::uint32_t,
                                              std::uint32_t);
using InstallFn = std::int32_t(ORV_CDECL*)(std::uint32_t, RasterServices*);

class PenplotModule : public ::testing::Test {
 protected:
  // The fatal checks matter: when one fails in SetUp, GoogleTest skips the test body, which would
  // otherwise call through a null pointer.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(module_.load(PENPLOT_MODULE, error)) << error;
    initialize_ = reinterpret_cast<InitializeFn>(module_.symbol("initialize"));
    install_ = reinterpret_cast<InstallFn>(module_.symbol("plotDriver_initialize"));
    ASSERT_NE(initialize_, nullptr);
    ASSERT_NE(install_, nullptr);
    testing_host::freshHost();
  }

  // The 33 installed words: 32 slots, then driverFlags.
  static std::vector<std::uint32_t> installedWords() {
    // The copy starts at driverEntries and runs on into driverFlags, so it relies on the flags
    // following the slots directly and on function pointers of 4 bytes.
    std::vector<std::uint32_t> words(33);
    std::memcpy(words.data(), &orvHost_plotStat()->driverEntries, 33 * 4);
    return words;
  }

  // The two function pointers below point into this module and are valid only while it stays
  // loaded; after a reload the symbols must be looked up again.
  orvhost::LoadedModule module_;
  InitializeFn initialize_ = nullptr;
  InstallFn install_ = nullptr;
};

TEST_F(PenplotModule, HandshakeAcceptsOnlyItsVersion) {
  // Fill PlotStat with a pattern: the handshake must leave it alone.
  PlotStat* stat = orvHost_plotStat();
  std::memset(stat, 0x5A, sizeof *stat);
  const PlotStat before = *stat;

  // The first three arguments must not affect the answer; only the fourth is compared with 0x550.
  const std::uint32_t junk[][3] = {{0, 0, 0}, {1, 2, 3}, {0xFFFFFFFF, 0x80000000, 0xDEADBEEF}};
  for (const auto& args : junk) {
    EXPECT_EQ(initialize_(args[0], args[1], args[2], 0x550), 0);
  }
  EXPECT_EQ(orvHost_errorCount(), 0);

  // Both neighbours of the accepted version, zero and a shifted 0x5500 are refused, so the test
  // catches a check for a minimum or for only some of the digits.
  for (const std::uint32_t version : {0x54Fu, 0x551u, 0u, 0x5500u}) {
    orvHost_reset();
    orvHost_setTracing(1);
    // The pattern is put back after the reset. Copying the bytes from before also makes any
    // padding equal, which the memcmp below depends on.
    std::memcpy(stat, &before, sizeof before);
    EXPECT_EQ(initialize_(7, 8, 9, version), -1) << std::hex << version;
    EXPECT_EQ(traceLines(),
              std::vector<std::string>{"error penplot: version of this DLM must be 0x550."})
        << std::hex << version;
    EXPECT_EQ(std::memcmp(stat, &before, sizeof before), 0) << "the handshake wrote PlotStat";
  }
}

TEST_F(PenplotModule, InstallationFillsExactlyItsSlotsAndSetsTheFlag) {
  struct Case {
    std::uint8_t fill;
    std::uint32_t hostValue;
    RasterServices* services;
  };
  for (const Case c : {Case{0x00, 0, nullptr}, Case{0xA5, 0xFFFFFFFF, nullptr},
                       Case{0xFF, 12345, orvHost_rasterServices()}}) {
    // The different fills show that installation writes all 33 words: unused slots must become
    // zero even where A5 or FF stood before. The host value and the services pointer vary too and
    // must make no difference.
    std::memset(&orvHost_plotStat()->driverEntries, c.fill, 33 * 4);
    EXPECT_EQ(install_(c.hostValue, c.services), 0);
    const std::vector<std::uint32_t> words = installedWords();
    for (int slot = 0; slot < 32; ++slot) {
      const bool filled =
          slot == 0 || slot == 1 || slot == 4 || slot == 6 || slot == 7 || slot == 8;
      EXPECT_EQ(words[slot] != 0, filled) << "slot " << slot;
    }
    EXPECT_EQ(words[32], 1u) << "driverFlags";
    EXPECT_EQ(outputHex(), "") << "installation sends nothing";
  }
  // A second installation changes nothing.
  const std::vector<std::uint32_t> first = installedWords();
  // The arguments differ from those of the last round, yet the words must come out the same,
  // function addresses included.
  EXPECT_EQ(install_(0, nullptr), 0);
  EXPECT_EQ(installedWords(), first);
}

// The host may be built by another compiler and only keep the stack 4-byte aligned: every
// export and slot runs from such a stack, here through a whole plot.
TEST_F(PenplotModule, RunsFromAMisalignedStack) {
  for (const std::int32_t misalignment : kStackMisalignments) {
    // The helper is checked first, because with an aligned stack the rest of the loop would prove
    // nothing. The probe returns the stack pointer at the call, which must lie the given number of
    // bytes below a multiple of 16.
    const std::uint32_t probe = callWithMisalignedStack(
        reinterpret_cast<const void*>(&stackPointerAtCall), nullptr, 0, misalignment);
    ASSERT_EQ((probe + misalignment) % 16, 0u) << "the helper itself";

    testing_host::freshHost();
    // Arguments travel as plain 32-bit words, and results come back the same way, so the refused
    // handshake's -1 appears below as 0xFFFFFFFF.
    auto call = [&](const void* fn, std::vector<std::uint32_t> args) {
      return callWithMisalignedStack(fn, args.data(), static_cast<std::int32_t>(args.size()),
                                     misalignment);
    };
    // Narrowing a pointer to 32 bits loses nothing here, because the module and this test that
    // loads it are 32-bit code.
    auto address = [](const void* p) {
      return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
    };
    EXPECT_EQ(call(reinterpret_cast<const void*>(initialize_), {0, 0, 0, 0x550}), 0u);
    EXPECT_EQ(call(reinterpret_cast<const void*>(initialize_), {0, 0, 0, 0x551}), 0xFFFFFFFFu);
    EXPECT_EQ(call(reinterpret_cast<const void*>(install_), {0, 0}), 0u);

    PlotStat& stat = *orvHost_plotStat();
    stat.penOffset = 100;
    stat.stepSizeX = 0.25;
    stat.penChangeAction = 1;
    stat.endAction = 4;
    // Cleared after the handshakes and the installation, so the bytes compared below come from the
    // plot alone.
    testing_host::clearCapture();
    // The slots are called through the table that the installation filled, as a host would reach
    // them, and not by their exported names.
    const PlotDriverEntries& slots = stat.driverEntries;
    std::int32_t hostValue = 0;
    PlotPoint line1[] = {{100, 50}, {105, 47}, {305, 47}};
    PlotPoint line2[] = {{305, 47}, {305, 100}};
    const PointList list1{3, line1};
    const PointList list2{2, line2};
    const PlotPoint away{-1, 5};
    EXPECT_EQ(call(reinterpret_cast<const void*>(slots.beginPlot), {address(&hostValue)}), 0u);
    call(reinterpret_cast<const void*>(slots.selectPen), {2});
    call(reinterpret_cast<const void*>(slots.drawLineString), {address(&list1)});
    call(reinterpret_cast<const void*>(slots.drawLineString), {address(&list2)});
    call(reinterpret_cast<const void*>(slots.moveTo), {address(&away)});
    call(reinterpret_cast<const void*>(slots.penUp), {});
    call(reinterpret_cast<const void*>(slots.endPlot), {});
    EXPECT_EQ(hostValue, 2);
    // After 06 00 and the pen selection come the two line strings, the second of them just 20 00
    // 35. Then moveTo with x = -1 and penUp send one 00 each, and endPlot adds its own before the
    // shift of 400 steps, hex 0190, back to pen 1. The closing move of -305 and -100 brings the
    // pen home from (305, 100).
    EXPECT_EQ(outputHex(),
              "06 00 00 02 71 03 00 20 64 32 01 20 05 FD 40 00 C8 00 00 20 00 35 00 00 "
              "00 40 00 00 01 90 02 70 00 40 FE CF FF 9C 0F")
        << "misaligned by " << misalignment;
    EXPECT_EQ(orvHost_beepCount(), 1);
  }
}

#ifdef _WIN32
// The platform's entry point answers 1 for every reason, also from a misaligned stack, and the
// module unloads and loads again.
TEST_F(PenplotModule, ModuleEntryReturnsOneForEveryReason) {
  // GetModuleHandleA finds the module that SetUp loaded without adding a reference, so the unload
  // further down can really release it.
  const HMODULE handle = GetModuleHandleA(PENPLOT_MODULE);
  ASSERT_NE(handle, nullptr);
  pe::Image image;
  std::string error;
  ASSERT_TRUE(pe::read(PENPLOT_MODULE, image, error)) << error;
  ASSERT_NE(image.entryPointRva, 0u);
  // The entry point is not an export, so its address is the load address plus the offset read from
  // the file's header.
  const void* entry = reinterpret_cast<const std::uint8_t*>(handle) + image.entryPointRva;
  const std::uint32_t base = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
  // Only the thread reasons are sent by hand, since they can be repeated on a live module. Process
  // attach and detach would set up or tear down its runtime a second time; the unload and load
  // below cover them.
  for (const std::uint32_t reason : {DLL_THREAD_ATTACH, DLL_THREAD_DETACH}) {
    for (const std::int32_t misalignment : kStackMisalignments) {
      const std::uint32_t args[] = {base, reason, 0};
      EXPECT_EQ(callWithMisalignedStack(entry, args, 3, misalignment), 1u) << reason;
    }
  }
  // Load and unload go through the same entry; a failing one would fail these calls.
  EXPECT_TRUE(module_.unload());
  // A null handle shows that the module is really gone, so the load that follows runs the entry
  // again instead of just raising a reference count.
  EXPECT_EQ(GetModuleHandleA(PENPLOT_MODULE), nullptr);
  ASSERT_TRUE(module_.load(PENPLOT_MODULE, error)) << error;
  EXPECT_NE(module_.symbol("initialize"), nullptr);
}

// What the built file carries: exactly its two exports, imports only from the host library,
// KERNEL32 and the C runtime, and its description.
TEST(PenplotFile, ExportsImportsAndDescription) {
  pe::Image image;
  std::string error;
  // The file is only read, not loaded, so this test needs no fixture and no host state.
  ASSERT_TRUE(pe::read(PENPLOT_MODULE, image, error)) << error;
  EXPECT_EQ(image.machine, 0x14C);  // i386
  EXPECT_EQ(image.exports, (std::vector<std::string>{"initialize", "plotDriver_initialize"}));
  std::vector<std::string> dlls;
  for (const pe::ImportedDll& dll : image.imports) dlls.push_back(dll.name);
  // Sorted because the order of the import table is up to the linker. The comparison is still
  // exact, so one more DLL fails it, as does a different spelling of a name.
  std::sort(dlls.begin(), dlls.end());
  EXPECT_EQ(dlls, (std::vector<std::string>{"KERNEL32.dll", "ORVANTA.dll", "msvcrt.dll"}));
  for (const pe::ImportedDll& dll : image.imports) {
    // For the host library the four names must be present, but further imports from it are
    // accepted.
    if (dll.name != "ORVANTA.dll") continue;
    for (const char* name :
         {"plotStatP", "orvPlot_writeCommand", "orvUtil_beep", "dlmSystem_displayError"}) {
      EXPECT_NE(std::find(dll.names.begin(), dll.names.end(), name), dll.names.end()) << name;
    }
  }
  EXPECT_EQ(image.fileDescription, "Orvanta DLM Builtin Functions");
}
#endif

}  // namespace
