// The host library's heap as a module meets it, through dlmSystem_orvMalloc and
// dlmSystem_orvFree, and as the host program reads it, through the control interface and
// heapFailures: the fill byte, the allocation failures asked for, the findings and the blocks
// left live.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "heap_check.h"
#include "host_capture.h"
#include "host_services.h"
#include "orvanta_control.h"

namespace {

using testing_host::traceLines;

// A line counts only once its newline is reached: "a\nb\n" gives two entries, an empty text gives
// none, and characters after the last newline are dropped. The text passed in must therefore end
// each finding with a newline.
std::vector<std::string> lines(const char* text) {
  std::vector<std::string> result;
  std::string line;
  for (const char* p = text; *p != 0; ++p) {
    if (*p == '\n') {
      result.push_back(line);
      line.clear();
    } else {
      line += *p;
    }
  }
  return result;
}

std::uint8_t* obtain(std::uint32_t size) {
  return static_cast<std::uint8_t*>(dlmSystem_orvMalloc(size));
}

// The tests share one host library and thus one heap, so each test must free what it obtains. A
// leftover block makes the next test fail in SetUp, before its body runs.
class HostHeap : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_host::freshHost();
    orvHost_setCallSite("test");
    ASSERT_EQ(orvHost_liveBlocks(), 0) << "left by an earlier test:\n" << orvHost_liveBlockList();
  }
  // The fill byte is shared too, and one row of the first test reads it without setting it.
  // Restoring it here keeps the tests independent of their order.
  void TearDown() override { orvHost_setFillByte(0xA5); }
};

TEST_F(HostHeap, FillsNewBlocksWithTheChosenByte) {
  struct Case {
    int set;  // -1: the fill byte after load
    std::uint8_t want;
  };
  // The row that sets nothing has to come first, since the later ones change the byte. The last
  // row shows that only the low eight bits count: 0x1A5 becomes 0xA5.
  for (const Case c : {Case{-1, 0xA5}, Case{0x00, 0x00}, Case{0xFF, 0xFF}, Case{0x1A5, 0xA5}}) {
    if (c.set >= 0) orvHost_setFillByte(c.set);
    std::uint8_t* block = obtain(33);
    ASSERT_NE(block, nullptr);
    std::string wrong;
    for (int i = 0; i < 33; ++i) {
      // Collects each wrong byte as index and value, such as " 4:0", so one failure shows the
      // whole pattern.
      if (block[i] != c.want) wrong += " " + std::to_string(i) + ":" + std::to_string(block[i]);
    }
    EXPECT_EQ(wrong, "") << "fill set to " << c.set;
    dlmSystem_orvFree(block);
  }
  EXPECT_STREQ(orvHost_checkHeap(), "");
  EXPECT_EQ(orvHost_liveBlocks(), 0);
}

TEST_F(HostHeap, AskedForFailuresStillCome) {
  // Counts requests from this point: the first succeeds, the second gets null, and the third
  // succeeds again, so the failure happens once. The refused request leaves no live block, hence 2
  // below, but it still appears in the trace.
  orvHost_failAlloc(2);
  std::uint8_t* first = obtain(4);
  std::uint8_t* second = obtain(4);
  std::uint8_t* third = obtain(4);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  EXPECT_EQ(orvHost_liveBlocks(), 2);
  dlmSystem_orvFree(first);
  dlmSystem_orvFree(third);
  EXPECT_EQ(traceLines(), (std::vector<std::string>{"malloc 4 ok", "malloc 4 null", "malloc 4 ok",
                                                    "free", "free"}));
  EXPECT_STREQ(orvHost_checkHeap(), "");
}

TEST_F(HostHeap, StrayFreesAndLiveBlocksFailTheSession) {
  orvHost_setCallSite("house.journal:3 beginPlot");
  std::uint8_t* page = obtain(6);
  std::uint8_t* kept = obtain(40);
  orvHost_setCallSite("house.journal:9 endPlot");
  dlmSystem_orvFree(page);
  // The second free of `page` and the free of a stack array are two different mistakes, and each
  // must get its own finding instead of stopping the program.
  dlmSystem_orvFree(page);
  std::uint8_t local[4] = {};
  dlmSystem_orvFree(local);
  char stray[16];
  std::snprintf(stray, sizeof stray, "0x%08X",
                static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(local)));
  // The findings come first, in the order they happened, followed by the blocks still live. `kept`
  // is deliberately not freed yet, so that it appears as the last entry.
  const std::vector<std::string> failures = orvhost::heapFailures();
  EXPECT_EQ(failures,
            (std::vector<std::string>{
                "a block of 6 bytes obtained during house.journal:3 beginPlot and freed during "
                "house.journal:9 endPlot was freed again during house.journal:9 endPlot",
                std::string("free of ") + stray +
                    ", which is no block of the host's heap, during house.journal:9 endPlot",
                "a block of 40 bytes obtained during house.journal:3 beginPlot is still live after "
                "the module was unloaded"}));

  // A reset forgets the findings, not the blocks: the one kept is still the module's to free.
  orvHost_reset();
  EXPECT_STREQ(orvHost_checkHeap(), "");
  EXPECT_EQ(orvHost_liveBlocks(), 1);
  // Works only because the reset kept the heap's record of the block; otherwise this would be
  // reported as a free of an unknown address.
  dlmSystem_orvFree(kept);
  EXPECT_EQ(orvhost::heapFailures(), std::vector<std::string>{});
}

// An overwritten guard is named by the host; under AddressSanitizer the guards are poisoned, so
// the sanitizer stops the write itself.
TEST_F(HostHeap, AWriteBeyondABlockIsCaught) {
  orvHost_setCallSite("chart.journal:12 beginPlot");
  std::uint8_t* block = obtain(10);
  ASSERT_NE(block, nullptr);
#if defined(__SANITIZE_ADDRESS__)
  // EXPECT_DEATH performs the write in a child process, so the block in this process stays intact
  // and the heap has nothing to report afterwards.
  EXPECT_DEATH(block[10] = 0, "use-after-poison");
  EXPECT_DEATH(block[-1] = 0, "use-after-poison");
  dlmSystem_orvFree(block);
  EXPECT_EQ(lines(orvHost_checkHeap()), std::vector<std::string>{});
#else
  orvHost_setCallSite("chart.journal:13 drawLineString");
  block[10] = 0;
  orvHost_setCallSite("chart.journal:14 endPlot");
  block[-1] = 0;
  dlmSystem_orvFree(block);
  EXPECT_EQ(lines(orvHost_checkHeap()),
            (std::vector<std::string>{
                "the guard after a block of 10 bytes obtained during chart.journal:12 beginPlot "
                "was overwritten (seen during chart.journal:13 drawLineString)",
                "the guard before a block of 10 bytes obtained during chart.journal:12 beginPlot "
                "was overwritten (seen during chart.journal:14 endPlot)"}));
#endif
  EXPECT_EQ(orvHost_liveBlocks(), 0);
}

}  // namespace
