// The raster driver's slots, called in-process against the stand-in host library and against a
// recording rasteriser: what beginPlot holds, what each drawing call asks the rasteriser, what
// endPlot writes and resets, and the calls between pages.
#include "raster_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host_capture.h"
#include "number_text.h"

namespace {

using rasterjet::pageState;
using rasterjet::RasterPage;
using testing_host::outputBytes;
using testing_host::outputHex;
using testing_host::traceLines;

// One call of the rasteriser as the driver made it.
struct Call {
  // The address tells whether the driver passed the host's own array on. The points are copied as
  // well, because an array the driver builds for one stroke need not outlive the call.
  const PlotPoint* pointsAddress;
  std::vector<PlotPoint> points;
  std::int32_t count;
  const RasterBounds* bounds;
  std::int64_t planeOffset;  // from pageBits
  std::int32_t bytesPerRow, bitsPerPixel, reserved, value, width;
};

// Global because the rasteriser is a plain function pointer with no argument through which a test
// could pass its own list. SetUp empties it before each test.
std::vector<Call> gCalls;

std::int32_t ORV_CDECL recordCall(const PlotPoint* points, std::int32_t count,
                                  const RasterBounds* bounds, std::uint8_t* plane,
                                  std::int32_t bytesPerRow, std::int32_t bitsPerPixel,
                                  std::int32_t reserved, std::int32_t value, std::int32_t width) {
  // The plane is kept as its distance from pageBits, so tests can compare it with plane offsets
  // whatever address the block has. This needs a held page at the time of the call.
  Call c{points,      {},           count,    bounds, plane - pageState().pageBits,
         bytesPerRow, bitsPerPixel, reserved, value,  width};
  // A negative count copies nothing and a null list is not read, so the recorder can take the odd
  // lists that the driver passes on unchanged.
  for (std::int32_t i = 0; i < count && points != nullptr; ++i) c.points.push_back(points[i]);
  gCalls.push_back(c);
  return 12345;
}

// Has the same signature as recordCall, so it can replace it in the services record in the middle
// of a test.
std::int32_t ORV_CDECL otherRecorder(const PlotPoint* points, std::int32_t count,
                                     const RasterBounds* bounds, std::uint8_t* plane,
                                     std::int32_t bytesPerRow, std::int32_t bitsPerPixel,
                                     std::int32_t reserved, std::int32_t value,
                                     std::int32_t width) {
  recordCall(points, count, bounds, plane, bytesPerRow, bitsPerPixel, reserved, value, width);
  gCalls.back().width = -999;  // marks the calls that went here
  return 0;
}

// The driver keeps its page in one module-wide state, so each test starts by resetting it and ends
// by giving the page back. Tests write the host's record through stat_, call the slots, then look
// at pageState(), at the recorded rasteriser calls and at the host's trace and output.
class RasterSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before installRasterServices: the services pointer lives in this state, and a
    // reset afterwards would drop it.
    pageState() = RasterPage{};  // as at load
    recorder_.rasterizeLineString = &recordCall;
    rasterjet::installRasterServices(&recorder_);
    gCalls.clear();
    stat_ = &testing_host::freshHost();
    // The default page is 8 pixels by 2 rows in three uncompressed planes: one byte a row, 2 bytes
    // a plane, 6 in all. Several tests below rely on these numbers.
    setPage(7, 1, 1, 1, 81);
    stat_->unitsCode = 4;
  }
  void TearDown() override {
    // endPlot does nothing without a page, so this suits tests that ended theirs already. For the
    // others it frees the block before the next SetUp overwrites the only pointer to it.
    rasterjet::endPlot();
    EXPECT_EQ(pageState().pageBits, nullptr);
  }

  // Only fills the host's record; the driver takes the values up at the next beginPlot. The units
  // code is left as it was.
  void setPage(double width, double height, double stepX, double stepY, std::int16_t code) {
    stat_->paperIndex = 0;
    stat_->paperSizes[0].width = width;
    stat_->paperSizes[0].height = height;
    stat_->stepSizeX = stepX;
    stat_->stepSizeY = stepY;
    stat_->rasterModeCode = code;
  }

  std::int32_t begin() {
    // Starts at a value other than 2, so the check proves that beginPlot stored it. The 2 is
    // expected on failure as well as on success; only the status tells them apart.
    std::int32_t hostValue = -1;
    const std::int32_t status = rasterjet::beginPlot(&hostValue);
    EXPECT_EQ(hostValue, 2);
    return status;
  }

  static void drawLine(std::vector<PlotPoint> points) {
    // The list only borrows the vector's storage, which lives until this function returns, so the
    // driver must be done with the points by then.
    const PointList list{static_cast<std::int32_t>(points.size()), points.data()};
    rasterjet::drawLineString(&list);
  }

  static void drawPoints(std::vector<PlotPoint> points) {
    const PointList list{static_cast<std::int32_t>(points.size()), points.data()};
    rasterjet::drawPoints(&list);
  }

  // The driver holds a pointer to this record, not a copy, so a test can change the function in it
  // without installing it again.
  RasterServices recorder_{};
  PlotStat* stat_ = nullptr;
};

TEST_F(RasterSlots, BeginPlotHoldsAClearedPage) {
  struct Case {
    std::int16_t code;
    std::uint32_t block;
    std::uint8_t fill;
  };
  for (const Case c : {Case{82, 40401, 0x77}, Case{80, 30753, 0x00}, Case{85, 41004, 0x00}}) {
    setPage(100.0, 50.0, 0.25, 0.25, c.code);
    testing_host::clearCapture();
    ASSERT_EQ(begin(), 0) << c.code;
    const RasterPage& page = pageState();
    ASSERT_NE(page.pageBits, nullptr);
    // One allocation holds all planes of the page, so there is one line here even for the modes
    // with three or four.
    EXPECT_EQ(traceLines(), std::vector<std::string>{"malloc " + std::to_string(c.block) + " ok"});
    std::size_t wrong = 0;
    // Counts the wrong bytes and checks once, so a block left uncleared gives one failure and not
    // up to 41004.
    for (std::uint32_t i = 0; i < c.block; ++i) wrong += page.pageBits[i] != c.fill;
    EXPECT_EQ(wrong, 0u) << "bytes not cleared to the fill byte, mode code " << c.code;
    EXPECT_EQ(page.bounds.xMax, 400);
    EXPECT_EQ(page.bounds.yMax, 200);
    // Ends the page within the loop; otherwise the next beginPlot would free it first and add a
    // line to the trace compared above.
    rasterjet::endPlot();
  }
}

TEST_F(RasterSlots, BeginPlotStoresTwoAndReturns8000WhenNoPageCanBeHeld) {
  // Makes the next allocation fail, which is the page's block. The arithmetic has run by then,
  // which is why the extent below is still that of the 8 by 2 page.
  orvHost_failAlloc(1);
  EXPECT_EQ(begin(), 0x8000);
  EXPECT_EQ(pageState().pageBits, nullptr);
  // The failed page's arithmetic stays; nothing is held.
  EXPECT_EQ(pageState().bytesPerRow, 1);
  EXPECT_EQ(pageState().bounds.xMax, 7);
  // A degenerate page asks for no memory at all.
  testing_host::clearCapture();
  stat_->stepSizeX = 0;
  EXPECT_EQ(begin(), 0x8000);
  // The arithmetic refuses the page before memory is requested, so not even a failed malloc shows
  // in the trace.
  EXPECT_EQ(traceLines(), std::vector<std::string>{});
  // A sheet number outside the record's five entries names no sheet.
  for (const std::int16_t index : {-1, 5, 32767, -32768}) {
    stat_->paperIndex = index;
    EXPECT_EQ(begin(), 0x8000) << index;
    EXPECT_EQ(pageState().bounds.xMax, 0);
  }
  EXPECT_EQ(traceLines(), std::vector<std::string>{});
  stat_->paperIndex = 0;
  // beginPlot with a null out value still works.
  stat_->stepSizeX = 1;
  EXPECT_EQ(rasterjet::beginPlot(nullptr), 0);
}

TEST_F(RasterSlots, ABeginPlotOnAHeldPageGivesItBackFirst) {
  ASSERT_EQ(begin(), 0);
  EXPECT_EQ(orvHost_liveBlocks(), 1);
  ASSERT_EQ(begin(), 0);
  // The free stands between the two allocations: the old block goes back before the new one is
  // requested, so two pages are not held at once.
  EXPECT_EQ(traceLines(), (std::vector<std::string>{"malloc 6 ok", "free", "malloc 6 ok"}));
  EXPECT_EQ(outputHex(), "") << "the unfinished page is not written";
  EXPECT_EQ(orvHost_liveBlocks(), 1);
  // A page that cannot be held gives the held one back too.
  stat_->paperSizes[0].width = -7;
  EXPECT_EQ(begin(), 0x8000);
  EXPECT_EQ(orvHost_liveBlocks(), 0);
  EXPECT_EQ(pageState().pageBits, nullptr);
}

TEST_F(RasterSlots, DrawingCallsPassTheListAndThePageThrough) {
  stat_->rasterModeCode = 80;
  ASSERT_EQ(begin(), 0);
  rasterjet::setLineWeight(-7);
  // Pen 3 in mode 2 is index 3, bits 0 and 1, so each line goes to two planes and makes two calls.
  rasterjet::selectPen(3);
  std::vector<PlotPoint> points = {{1, 2}, {3, 4}, {5, 6}};
  const PointList list{3, points.data()};
  rasterjet::drawLineString(&list);
  ASSERT_EQ(gCalls.size(), 2u);
  for (const Call& c : gCalls) {
    EXPECT_EQ(c.pointsAddress, points.data()) << "the host's points, not a copy";
    EXPECT_EQ(c.count, 3);
    EXPECT_EQ(c.bounds, &pageState().bounds);
    EXPECT_EQ(c.bytesPerRow, 1);
    EXPECT_EQ(c.bitsPerPixel, 1);
    EXPECT_EQ(c.reserved, 0);
    EXPECT_EQ(c.value, 1);
    // The weight goes through as it was set, negative or not; the driver neither clamps it nor
    // takes its absolute value.
    EXPECT_EQ(c.width, -7);
  }
  EXPECT_EQ(gCalls[0].planeOffset, 0);
  // The second plane starts after the first one's 2 rows of 1 byte.
  EXPECT_EQ(gCalls[1].planeOffset, 2);
  // Lists of no points or one go to the rasteriser as they are.
  gCalls.clear();
  const PointList empty{0, nullptr};
  rasterjet::drawLineString(&empty);
  const PointList negative{-4, points.data()};
  rasterjet::drawLineString(&negative);
  // Two lists, each sent to the two planes of pen 3. The driver does not filter by count, so the
  // rasteriser has to cope with zero and negative ones. A null list, below, is the one it drops
  // itself.
  ASSERT_EQ(gCalls.size(), 4u);
  EXPECT_EQ(gCalls[0].count, 0);
  EXPECT_EQ(gCalls[0].pointsAddress, nullptr);
  EXPECT_EQ(gCalls[2].count, -4);
  rasterjet::drawLineString(nullptr);
  EXPECT_EQ(gCalls.size(), 4u);
}

TEST_F(RasterSlots, TheRasteriserAddressIsFetchedAtEveryCall) {
  ASSERT_EQ(begin(), 0);
  // Pen 7 in mode 2 sets all three planes, so a line makes three calls: 0 to 2 belong to the first
  // line and 3 to 5 to the second.
  rasterjet::selectPen(7);
  drawLine({{0, 0}, {1, 1}});
  recorder_.rasterizeLineString = &otherRecorder;
  drawLine({{0, 0}, {1, 1}});
  ASSERT_EQ(gCalls.size(), 6u);
  for (int i = 0; i < 3; ++i) EXPECT_NE(gCalls[i].width, -999) << i;
  for (int i = 3; i < 6; ++i) EXPECT_EQ(gCalls[i].width, -999) << i;
  // Without a rasteriser nothing is drawn and nothing breaks.
  recorder_.rasterizeLineString = nullptr;
  drawLine({{0, 0}, {1, 1}});
  rasterjet::installRasterServices(nullptr);
  drawLine({{0, 0}, {1, 1}});
  drawPoints({{0, 0}});
  EXPECT_EQ(gCalls.size(), 6u);
}

TEST_F(RasterSlots, DrawPointsMakesAStrokePerPoint) {
  struct Case {
    const char* name;
    std::int16_t unitsCode;
    double stepSizeX, dotSize;
    std::vector<PlotPoint> points;
    std::vector<std::vector<PlotPoint>> strokes;
    std::int32_t width;
  };
  // Units code 6 with a step of 1 / 2.54 makes the scale 1, so h is half of dotSize. If 2h does
  // not fit an int32, no point is drawn: 2 x 1073741823 fits, 2 x 1073741824 is 2^31 and does not,
  // yet its negative does. An end that does not fit drops only its own point: 2147483645 + 3 is
  // too large, and the points after it are still drawn.
  const Case cases[] = {
      {"h = 3", 3, 0.5, 3.0, {{10, 20}}, {{{7, 23}, {13, 23}}}, 6},
      {"h = 0", 3, 0.5, 0.9, {{10, 20}}, {{{10, 20}, {10, 20}}}, 0},
      {"two points in order",
       3,
       0.5,
       1.0,
       {{0, 0}, {-5, 9}},
       {{{-1, 1}, {1, 1}}, {{-6, 10}, {-4, 10}}},
       2},
      {"negative size", 3, 0.5, -3.0, {{10, 20}}, {{{13, 17}, {7, 17}}}, -6},
      {"unitsCode 0", 0, 0.5, 1000.0, {{10, 20}}, {{{10, 20}, {10, 20}}}, 0},
      {"unitsCode outside the table", 12, 0.5, 1000.0, {{10, 20}}, {{{10, 20}, {10, 20}}}, 0},
      {"2h at the int32 limit",
       6,
       1.0 / 2.54,
       1073741823.0 * 2,
       {{0, 0}},
       {{{-1073741823, 1073741823}, {1073741823, 1073741823}}},
       2147483646},
      {"2h past the int32 limit", 6, 1.0 / 2.54, 1073741824.0 * 2, {{0, 0}}, {}, 0},
      {"2h at the negative int32 limit",
       6,
       1.0 / 2.54,
       -1073741824.0 * 2,
       {{0, 0}},
       {{{1073741824, -1073741824}, {-1073741824, -1073741824}}},
       -2147483647 - 1},
      {"2h past the negative int32 limit", 6, 1.0 / 2.54, -1073741825.0 * 2, {{0, 0}}, {}, 0},
      {"a NaN size", 3, 0.5, std::nan(""), {{0, 0}}, {}, 0},
      {"ends past int32 skip their point",
       3,
       0.5,
       3.0,
       {{2147483645, 0}, {1, 1}, {0, -2147483648 + 2}, {0, 2147483645}},
       {{{-2, 4}, {4, 4}}, {{-3, -2147483643}, {3, -2147483643}}},
       6},
      {"no points", 3, 0.5, 3.0, {}, {}, 0},
  };
  for (const Case& c : cases) {
    stat_->unitsCode = c.unitsCode;
    stat_->stepSizeX = c.stepSizeX;
    stat_->dotSize = c.dotSize;
    // The units code and step must be in the record before this call, since the dot scale is
    // worked out when the page is sized.
    ASSERT_EQ(begin(), 0) << c.name;
    // Pen 1 sets a single plane, so the number of recorded calls equals the number of strokes.
    rasterjet::selectPen(1);
    rasterjet::setLineWeight(55);  // plays no part
    gCalls.clear();
    drawPoints(c.points);
    // Stops the test on a mismatch, because the loop below indexes c.strokes by call number. For
    // cases without strokes the width in the table is not compared.
    ASSERT_EQ(gCalls.size(), c.strokes.size()) << c.name;
    for (std::size_t i = 0; i < gCalls.size(); ++i) {
      const Call& call = gCalls[i];
      EXPECT_EQ(call.count, 2) << c.name;
      ASSERT_EQ(call.points.size(), 2u) << c.name;
      for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(call.points[k].x, c.strokes[i][k].x) << c.name << ", stroke " << i;
        EXPECT_EQ(call.points[k].y, c.strokes[i][k].y) << c.name << ", stroke " << i;
      }
      EXPECT_EQ(call.width, c.width) << c.name;
    }
    rasterjet::endPlot();
  }
}

TEST_F(RasterSlots, CallsBetweenPagesDrawNothing) {
  // Pen 1 sets a plane, so the empty call list below is due to the absent page and not to a pen
  // that draws nothing.
  rasterjet::selectPen(1);
  drawLine({{0, 0}, {1, 1}});
  drawPoints({{0, 0}});
  EXPECT_TRUE(gCalls.empty());
  orvHost_failAlloc(1);
  // After this failure the state has an extent but no block, so the drawing calls must go by
  // pageBits and not by the bounds.
  EXPECT_EQ(begin(), 0x8000);
  drawLine({{0, 0}, {1, 1}});
  drawPoints({{0, 0}});
  EXPECT_TRUE(gCalls.empty());
  testing_host::clearCapture();
  rasterjet::endPlot();
  rasterjet::endPlot();
  EXPECT_EQ(traceLines(), std::vector<std::string>{}) << "no output and no free without a page";
}

TEST_F(RasterSlots, SelectPenUsesTheColourModeInForce) {
  // Before the first beginPlot the mode is 2.
  rasterjet::selectPen(9);
  EXPECT_EQ(stat_->currentPen, 9);
  EXPECT_EQ(pageState().colorIndex, 1);
  // The host's record keeps the low 16 bits of the pen: 65545 becomes 9, and 0x18000 below becomes
  // -32768. The colour index needs only the low three bits, so the cut does not change it.
  rasterjet::selectPen(65536 + 9);
  EXPECT_EQ(stat_->currentPen, 9);
  EXPECT_EQ(pageState().colorIndex, 1);
  rasterjet::selectPen(0x18000);
  EXPECT_EQ(stat_->currentPen, static_cast<std::int16_t>(0x8000));
  stat_->rasterModeCode = 83;
  ASSERT_EQ(begin(), 0);
  // Index 0 was chosen in mode 2 for a pen ending in 000, and it stays although the mode is now 1,
  // where such a pen has index 7. A caller that wants the pen's colour in the new mode must select
  // it again after beginPlot.
  EXPECT_EQ(pageState().colorIndex, 0) << "beginPlot keeps the index";
  rasterjet::selectPen(9);
  // Pen 9 acts as pen 1, and mode 1 gives 7 - 1 = 6.
  EXPECT_EQ(pageState().colorIndex, 6);
  rasterjet::endPlot();
  // The mode stays after endPlot; the index and weight return to 0.
  EXPECT_EQ(pageState().colorMode, 1);
  EXPECT_EQ(pageState().colorIndex, 0);
  rasterjet::selectPen(0);
  EXPECT_EQ(pageState().colorIndex, 7);
}

TEST_F(RasterSlots, EndPlotWritesFreesAndResets) {
  stat_->rasterModeCode = 84;
  stat_->unitsCode = 3;
  stat_->stepSizeX = 0.5;
  stat_->paperSizes[0].width = 3.5;
  ASSERT_EQ(begin(), 0);
  rasterjet::setLineWeight(4);
  rasterjet::selectPen(5);
  // A copy, since endPlot clears the state. The page is 8 pixels by 2 rows in four planes of 2
  // bytes, so the fourth starts at 3 x 2 = 6.
  const RasterPage held = pageState();
  EXPECT_EQ(held.planeOffset3, 6);
  testing_host::clearCapture();
  rasterjet::endPlot();
  const std::vector<std::string> trace = traceLines();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), "free");
  EXPECT_EQ(orvHost_liveBlocks(), 0) << "the page and the scratch buffer are given back";
  EXPECT_FALSE(outputBytes().empty());
  const RasterPage& page = pageState();
  EXPECT_EQ(page.pageBits, nullptr);
  EXPECT_EQ(page.bounds.xMax, 0);
  EXPECT_EQ(page.bounds.yMax, 0);
  EXPECT_EQ(page.bytesPerRow, 0);
  EXPECT_EQ(page.planeOffset1, 0);
  EXPECT_EQ(page.planeOffset2, 0);
  EXPECT_EQ(page.planeOffset3, 0);
  EXPECT_EQ(page.lineWeight, 0);
  EXPECT_EQ(page.colorIndex, 0);
  // From here on come the fields that outlive the page: the mode, which selectPen uses between
  // pages, the compression flag, the dot scale of 2.54 / (0.5 x 2.54) = 2.0 and the installed
  // services.
  EXPECT_EQ(page.colorMode, 3);
  EXPECT_EQ(page.compressRows, 1);
  EXPECT_EQ(page.dotScale, 2.0);
  EXPECT_EQ(page.rasterServices, &recorder_);
}

// The transfers of a job, read back: each "ESC * b n V|W" and its n data bytes.
struct Transfer {
  // V sends a plane with more of the same row to follow; W sends the last one and ends the row.
  char letter;
  std::vector<std::uint8_t> data;
};

std::vector<Transfer> transfers(const std::vector<std::uint8_t>& job) {
  std::vector<Transfer> found;
  // Written as i + 3 < size because size - 3 would wrap round for a job of under 3 bytes.
  for (std::size_t i = 0; i + 3 < job.size(); ++i) {
    if (job[i] != 0x1B || job[i + 1] != '*' || job[i + 2] != 'b') continue;
    std::size_t k = i + 3;
    while (k < job.size() && job[k] >= '0' && job[k] <= '9') ++k;
    const std::string_view digits(reinterpret_cast<const char*>(job.data()) + i + 3, k - i - 3);
    std::size_t n = 0;
    if (textnum::parseInteger(digits, n) != textnum::Fault::none) continue;
    // The order of the tests matters: k is known to be inside the job before job[k] is read and
    // before size - k - 1 is computed, which would otherwise wrap. Other commands that share the
    // prefix, such as the compression choice ending in M, are passed over here.
    if (k >= job.size() || (job[k] != 'V' && job[k] != 'W') || n > job.size() - k - 1) continue;
    found.push_back({static_cast<char>(job[k]), {job.begin() + k + 1, job.begin() + k + 1 + n}});
    // Lands on the last data byte, or on the letter when there is no data, and the loop's ++i
    // steps past it. Data bytes are thus not searched and cannot pass for a command.
    i = k + n;
  }
  return found;
}

TEST_F(RasterSlots, EmptyPagesGoOutRowByRowInEachMode) {
  struct Case {
    std::int16_t code;
    int planes;
    std::vector<std::uint8_t> planeData;  // of every plane row
  };
  // 401 x 201 pixels: rows of 201 bytes in mode 1, 51 in modes 2 and 3.
  const Case cases[] = {
      {82, 1, {0xC8, 0x77}}, {83, 1, std::vector<std::uint8_t>(201, 0x77)},
      {80, 3, {0x32, 0x00}}, {81, 3, std::vector<std::uint8_t>(51, 0x00)},
      {84, 4, {0x32, 0x00}}, {85, 4, std::vector<std::uint8_t>(51, 0x00)},
  };
  for (const Case& c : cases) {
    setPage(100.0, 50.0, 0.25, 0.25, c.code);
    ASSERT_EQ(begin(), 0);
    testing_host::clearCapture();
    rasterjet::endPlot();
    const std::vector<std::uint8_t> job = outputBytes();
    const std::string text(job.begin(), job.end());
    EXPECT_NE(text.find("\x1B*r401S"), std::string::npos) << c.code;
    // The even codes compress. A run is then sent as a pair, the number of repeats after the first
    // byte and the byte itself: 201 bytes of 0x77 become 0xC8 (200), 0x77, and 51 zero bytes
    // become 0x32 (50), 0x00.
    const bool compressed = c.code % 2 == 0;
    EXPECT_EQ(text.find("\x1B*b1M") != std::string::npos, compressed) << c.code;
    const std::vector<Transfer> all = transfers(job);
    ASSERT_EQ(all.size(), 201u * c.planes) << c.code;
    int rowEnds = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      // Transfers come in groups of one per plane, so every c.planes-th ends a row. In mode 1 that
      // is each of them, and no V is sent.
      const bool last = (i + 1) % c.planes == 0;
      EXPECT_EQ(all[i].letter, last ? 'W' : 'V') << c.code << ", transfer " << i;
      EXPECT_EQ(all[i].data, c.planeData) << c.code << ", transfer " << i;
      rowEnds += all[i].letter == 'W';
    }
    EXPECT_EQ(rowEnds, 201) << c.code;
  }
}

// Without the scratch buffer the job has its header and its end but no rows, in every mode,
// compressed or not, and the page goes back all the same.
TEST_F(RasterSlots, WithoutTheScratchBufferNoRowsAreSent) {
  for (const rasterjet::RasterMode& mode : rasterjet::kRasterModes) {
    const std::int32_t code = mode.code;
    setPage(100.0, 50.0, 0.25, 0.25, static_cast<std::int16_t>(code));
    ASSERT_EQ(begin(), 0) << code;
    // Two rows' worth of bytes. Read now because endPlot sets bytesPerRow to 0.
    const std::int32_t scratch = 2 * pageState().bytesPerRow;
    rasterjet::selectPen(7);
    drawLine({{0, 0}, {400, 200}});
    testing_host::clearCapture();
    // Armed only after beginPlot, so the page itself is held and the next allocation, the one in
    // endPlot, is refused.
    orvHost_failAlloc(1);
    rasterjet::endPlot();
    const std::vector<std::uint8_t> job = outputBytes();
    const std::string text(job.begin(), job.end());
    EXPECT_TRUE(transfers(job).empty()) << code;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // job begins with the reset. The literal is split because E is a hex digit and would be read
    // as part of the \x1B escape.
    EXPECT_EQ(text.rfind("\x1B"
                         "E",
                         0),
              0u)
        << code;
    EXPECT_NE(text.find("\x1B*r401S"), std::string::npos) << code;
    const std::string end =
        "\x1B*rB\x1B"
        "E";
    // Without this check a shorter text would make the position passed to substr wrap round.
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << code;
    const std::vector<std::string> trace = traceLines();
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace.back(), "free") << code;
    EXPECT_NE(std::find(trace.begin(), trace.end(), "malloc " + std::to_string(scratch) + " null"),
              trace.end())
        << code;
    EXPECT_EQ(pageState().pageBits, nullptr);
  }
}

// A drawn KCMY page: the rows go from the last to the first, black first, each plane from its
// own place in the block.
TEST_F(RasterSlots, RowsGoFromTheLastToTheFirstWithBlackFirst) {
  // Code 85 does not compress, so the transfers carry the plane bytes exactly as they stand in the
  // block.
  setPage(15, 2, 1, 1, 85);  // 16 x 3 pixels, 2 bytes a row
  ASSERT_EQ(begin(), 0);
  RasterPage& page = pageState();
  ASSERT_EQ(page.planeOffset1, 6);
  // Fill each plane row with its own bytes: plane p, row r, byte b = 0x10 p + 4 r + b.
  const std::int32_t offsets[4] = {0, page.planeOffset1, page.planeOffset2, page.planeOffset3};
  // Every byte of the page gets a different value, since 4 r + b is at most 9 and stays below the
  // 0x10 between planes. A wrong plane, row or byte order cannot go unseen.
  for (int p = 0; p < 4; ++p) {
    for (int r = 0; r < 3; ++r) {
      for (int b = 0; b < 2; ++b)
        page.pageBits[offsets[p] + 2 * r + b] = std::uint8_t(0x10 * p + 4 * r + b);
    }
  }
  testing_host::clearCapture();
  rasterjet::endPlot();
  const std::vector<Transfer> all = transfers(outputBytes());
  // Three rows of four planes each, sent one transfer per plane.
  ASSERT_EQ(all.size(), 12u);
  // The fourth plane goes out first, then the other three in the order they have in the block.
  const int planeOrder[4] = {3, 0, 1, 2};
  for (int row = 0; row < 3; ++row) {
    const int r = 2 - row;
    for (int k = 0; k < 4; ++k) {
      const int p = planeOrder[k];
      const std::vector<std::uint8_t> want = {std::uint8_t(0x10 * p + 4 * r),
                                              std::uint8_t(0x10 * p + 4 * r + 1)};
      // The first transfer, for example, is row 2 of plane 3: 0x30 + 8 and the byte after it, so
      // 0x38, 0x39. The last is row 0 of plane 2: 0x20, 0x21.
      EXPECT_EQ(all[4 * row + k].data, want) << "row " << r << ", plane " << p;
    }
  }
}

}  // namespace
