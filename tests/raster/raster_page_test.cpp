// The page arithmetic, the raster mode codes, the pen colours, the plane dispatch and the PCL
// command formatting: pure functions of the raster driver.
#include "raster_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "pcl_commands.h"

namespace {

using rasterjet::PageSettings;
using rasterjet::RasterPage;

// A page whose plane offsets hold markers, to see which ones sizing changes.
RasterPage markedPage() {
  RasterPage page;
  // Each marker is distinct and negative, so it cannot be taken for a computed offset, which
  // counts bytes into the block from 0 up.
  page.planeOffset1 = -11;
  page.planeOffset2 = -22;
  page.planeOffset3 = -33;
  return page;
}

// A row is rounded up to whole bytes. In mode 1 a pixel takes 4 bits: 401 pixels are 1604 bits, so
// 201 bytes, and 201 rows make 40401. In modes 2 and 3 a pixel takes one bit in each plane: 51
// bytes by 201 rows is 10251 a plane, 30753 for three planes and 41004 for four.
TEST(PageSize, SizesTheExamplePageInEachColourMode) {
  struct Case {
    std::int32_t code;
    std::uint32_t block;
    std::int32_t bytesPerRow, offset1, offset2, offset3, colorMode, compressRows;
  };
  // 100.0 x 50.0 at 0.25: 401 pixels by 201 rows.
  const Case cases[] = {
      {82, 40401, 201, -11, -22, -33, 1, 1},      {83, 40401, 201, -11, -22, -33, 1, 0},
      {80, 30753, 51, 10251, 20502, -33, 2, 1},   {81, 30753, 51, 10251, 20502, -33, 2, 0},
      {84, 41004, 51, 10251, 20502, 30753, 3, 1}, {85, 41004, 51, 10251, 20502, 30753, 3, 0},
  };
  // Ties the table below to the driver's own mode list: a code added to kRasterModes fails here
  // until it gets a case with worked sizes.
  for (const rasterjet::RasterMode& mode : rasterjet::kRasterModes) {
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases),
                            [&](const Case& c) { return c.code == mode.code; }))
        << "raster mode " << mode.code << " has no case here";
  }
  for (const Case& c : cases) {
    RasterPage page = markedPage();
    // The settings are, in order, width, height, step along x, step along y, units code and raster
    // mode code. The later tests fill them in the same order.
    const std::uint32_t block = rasterjet::sizePage({100.0, 50.0, 0.25, 0.25, 4, c.code}, page);
    EXPECT_EQ(block, c.block) << c.code;
    EXPECT_EQ(page.bounds.xMin, 0);
    EXPECT_EQ(page.bounds.yMin, 0);
    EXPECT_EQ(page.bounds.xMax, 400) << c.code;
    EXPECT_EQ(page.bounds.yMax, 200) << c.code;
    EXPECT_EQ(page.bytesPerRow, c.bytesPerRow) << c.code;
    // Sizing writes the offsets of the planes a mode has and leaves the others alone. The markers
    // must survive for all three offsets in mode 1 and for planeOffset3 in mode 2.
    EXPECT_EQ(page.planeOffset1, c.offset1) << c.code;
    EXPECT_EQ(page.planeOffset2, c.offset2) << c.code;
    EXPECT_EQ(page.planeOffset3, c.offset3) << c.code;
    EXPECT_EQ(page.colorMode, c.colorMode) << c.code;
    EXPECT_EQ(page.compressRows, c.compressRows) << c.code;
    EXPECT_EQ(page.pageBits, nullptr) << "sizing allocates nothing";
  }
}

TEST(PageSize, RoundsStepsToTheNearestHalvesUp) {
  struct Case {
    double width, step;
    std::int32_t xMax;
  };
  // The last two widths do not divide evenly: 210.0 is 2480.31 steps and 841.0 is 9933.07, and
  // both round down. A result one off here would shift the printed width by a dot.
  const Case cases[] = {
      {100.125, 0.25, 401},   // 400.5 steps
      {100.0625, 0.25, 400},  // 400.25 steps
      {100.1875, 0.25, 401},  // 400.75 steps
      {0.5, 1, 1},            // half a step rounds up to the smallest page
      {210.0, 25.4 / 300, 2480},
      {841.0, 25.4 / 300, 9933},
  };
  for (const Case& c : cases) {
    RasterPage page;
    EXPECT_NE(rasterjet::sizePage({c.width, 1.0, c.step, 1.0, 4, 80}, page), 0u) << c.width;
    EXPECT_EQ(page.bounds.xMax, c.xMax) << c.width;
    EXPECT_EQ(page.bounds.yMax, 1) << c.width;
  }
}

// The page is 8 pixels by 2 rows, one byte a row, so the 6 bytes expected are three planes of 2.
// That alone tells the fallback from the one-plane and four-plane modes.
TEST(PageSize, RasterModeCodesOutside80To85GivePlainCmy) {
  for (const std::int32_t code : {79, 86, 0, -1, 32767, -32768}) {
    RasterPage page;
    // Both fields start at values the fallback must not leave, so the test fails if sizing merely
    // skips them for an unknown code.
    page.colorMode = 3;
    page.compressRows = 1;
    EXPECT_EQ(rasterjet::sizePage({7, 1, 1, 1, 4, code}, page), 6u) << code;
    EXPECT_EQ(page.colorMode, 2) << code;
    EXPECT_EQ(page.compressRows, 0) << code;
  }
}

TEST(PageSize, DotScaleComesFromTheUnitFactorAndTheXStep) {
  struct Case {
    std::int32_t unitsCode;
    double stepSizeX, dotScale;
  };
  // The scale is the unit's factor divided by stepSizeX times 2.54. Code 3 has the factor 2.54, so
  // a step of 0.5 gives 2.54 / (0.5 x 2.54) = 2.0. Codes 0 and those outside the table have the
  // factor 0.0, which makes the scale 0.0 whatever the step.
  const Case cases[] = {
      {3, 0.5, 2.0},
      {4, 0.25, 25.4 / (0.25 * 2.54)},
      {6, 1.0 / 300, 1.0 / (1.0 / 300 * 2.54)},
      {0, 0.5, 0.0},
      {7, 0.5, 0.0},  // outside the table: 0.0, no memory past it is read
      {-1, 0.5, 0.0},
      {32767, 0.5, 0.0},
  };
  for (const Case& c : cases) {
    RasterPage page;
    // The y step stays at 1 while the x step differs from it in each case, so a scale taken from
    // the wrong axis would show.
    rasterjet::sizePage({10, 10, c.stepSizeX, 1, c.unitsCode, 80}, page);
    EXPECT_DOUBLE_EQ(page.dotScale, c.dotScale) << c.unitsCode;
  }
  // Indexed by units code and compared exactly, not within a tolerance, so the driver's table must
  // hold the same doubles.
  const double factors[] = {0.0, 0.0254, 0.254, 2.54, 25.4, 0.083333333333333329, 1.0};
  for (int code = 0; code < 7; ++code) EXPECT_EQ(rasterjet::unitFactor(code), factors[code]);
}

// Pages that cannot be held come to a block size of 0 and no extent, whatever they would have
// wrapped to.
TEST(PageSize, RefusesPagesThatCannotBeHeld) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    PageSettings settings;
  };
  // A step must be finite and positive by itself, not just give a usable quotient: 0.3 / -1 + 0.5
  // truncates to 0, and 7 / infinity is 0, both of which would pass as one dot. For the size
  // limits, 262144 pixels are 32768 bytes a row, and 32768 rows make 2^30 bytes a plane. Four such
  // planes wrap to 0 in 32 bits; three fit in 32 bits unsigned but still exceed the limit of 2^31
  // - 1.
  const Case cases[] = {
      {"negative width", {-7, 1, 1, 1, 4, 80}},
      {"a height of -1.5 steps: trunc(-1.0), no row", {7, -1.5, 1, 1, 4, 82}},
      {"step 0", {7, 1, 0, 1, 4, 80}},
      {"step 0 along y", {7, 1, 1, 0, 4, 80}},
      {"negative step", {7, 1, -1, 1, 4, 80}},
      {"negative step and a small sheet", {0.3, 1, -1, 1, 4, 80}},
      {"negative step along y", {7, -0.25, 1, -1, 4, 80}},
      {"infinite step", {7, 1, std::numeric_limits<double>::infinity(), 1, 4, 80}},
      {"NaN width", {nan, 1, 1, 1, 4, 80}},
      {"NaN step", {7, 1, 1, nan, 4, 80}},
      {"infinite height", {7, inf, 1, 1, 4, 80}},
      {"0 / 0", {0, 1, 0, 1, 4, 80}},
      {"2^31 steps", {2147483647.0, 1, 1, 1, 4, 80}},
      {"3e9 steps", {3e9, 1, 1, 1, 4, 80}},
      {"2^32 bytes in four planes of 2^30", {262143, 32767, 1, 1, 4, 84}},
      {"3 x 2^30 bytes", {262143, 32767, 1, 1, 4, 80}},
      {"one plane of 2^31 bytes", {131071, 32767, 1, 1, 4, 82}},
      {"2^31 - 1 pixels wide, 2 rows", {2147483646, 1, 1, 1, 4, 82}},
      {"a plane size past 2^32", {1e9, 1e9, 1, 1, 4, 80}},
  };
  for (const Case& c : cases) {
    RasterPage page = markedPage();
    // Filled with leftovers so that the zeros checked below must have been written by the refusal.
    page.bounds = {1, 2, 3, 4};
    page.bytesPerRow = 5;
    EXPECT_EQ(rasterjet::sizePage(c.settings, page), 0u) << c.name;
    EXPECT_EQ(page.bounds.xMax, 0) << c.name;
    EXPECT_EQ(page.bounds.yMax, 0) << c.name;
    EXPECT_EQ(page.bounds.xMin, 0) << c.name;
    EXPECT_EQ(page.bytesPerRow, 0) << c.name;
    // A refused page clears every offset checked here, even one its mode does not use. This
    // differs from a page that fits, where unused offsets keep their old values.
    EXPECT_EQ(page.planeOffset1, 0) << c.name;
    EXPECT_EQ(page.planeOffset3, 0) << c.name;
  }
}

// xMax = trunc(width / step + 0.5) and w = xMax + 1: a sheet of under half a step is still one
// dot wide (or high), as is any size whose step count truncates to 0.
TEST(PageSize, SheetsOfUnderHalfAStepAreOneDotPages) {
  struct Case {
    const char* name;
    PageSettings settings;
    std::int32_t xMax, yMax;
    std::uint32_t block;
  };
  // The lower edge lies just above -1.5 steps: -1.49 + 0.5 is -0.99, which truncates to 0 and
  // gives one dot, while -1.5 gives -1 and is refused in the test above.
  const Case cases[] = {
      {"0.49 steps wide", {0.49, 1, 1, 1, 4, 80}, 0, 1, 6},  // 3 planes of 1 byte x 2 rows
      {"0.4 steps high", {7, 0.4, 1, 1, 4, 80}, 7, 0, 3},
      {"a sheet of 0 x 0", {0, 0, 1, 1, 4, 84}, 0, 0, 4},
      {"indexed, 1 x 1", {0.2, 0.2, 1, 1, 4, 82}, 0, 0, 1},
      {"a tiny sheet at a fine step", {1e-300, 1e-300, 0.25, 0.25, 4, 81}, 0, 0, 3},
      {"-1 step: trunc(-0.5) is 0", {7, -1, 1, 1, 4, 80}, 7, 0, 3},
      {"-1.49 steps", {-1.49, 1, 1, 1, 4, 80}, 0, 1, 6},
  };
  for (const Case& c : cases) {
    RasterPage page = markedPage();
    EXPECT_EQ(rasterjet::sizePage(c.settings, page), c.block) << c.name;
    EXPECT_EQ(page.bounds.xMax, c.xMax) << c.name;
    EXPECT_EQ(page.bounds.yMax, c.yMax) << c.name;
    // Holds for every case because the widths run from 1 to 8 pixels at one bit, or 1 pixel at
    // four bits.
    EXPECT_EQ(page.bytesPerRow, 1) << c.name;
  }
}

TEST(PageSize, TheLargestBlockIsTwoToThe31MinusOne) {
  // Three planes of 32,768 bytes a row: 21,845 rows fit (2,147,450,880 bytes), 21,846 do not.
  RasterPage page;
  EXPECT_EQ(rasterjet::sizePage({262143, 21844, 1, 1, 4, 80}, page), 2147450880u);
  EXPECT_EQ(page.planeOffset2, 2 * 32768 * 21845);
  // One more row adds 98,304 bytes, which makes 2,147,549,184 and passes 2,147,483,647.
  EXPECT_EQ(rasterjet::sizePage({262143, 21845, 1, 1, 4, 80}, page), 0u);
}

// Planar modes use pen & 7 as it is, and the indexed mode uses 7 minus that. Pen 65545 is 8 x 8193
// + 1, so it acts as pen 1. Negative pens go by their two's complement bits: -1 ends in 111 and
// the smallest int32 in 000.
TEST(PenColor, TheLowThreeBitsChooseTheColour) {
  struct Case {
    std::int32_t pen, indexed, planar;
  };
  const Case cases[] = {
      {0, 7, 0}, {1, 6, 1},     {2, 5, 2},  {3, 4, 3},
      {4, 3, 4}, {5, 2, 5},     {6, 1, 6},  {7, 0, 7},
      {9, 6, 1}, {65545, 6, 1}, {-1, 0, 7}, {std::numeric_limits<std::int32_t>::min(), 7, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rasterjet::colorIndexForPen(1, c.pen), c.indexed) << c.pen;
    EXPECT_EQ(rasterjet::colorIndexForPen(2, c.pen), c.planar) << c.pen;
    EXPECT_EQ(rasterjet::colorIndexForPen(3, c.pen), c.planar) << c.pen;
  }
  // The byte of an empty page must match pen 0. In mode 1 that is index 7 in both 4-bit halves,
  // 0x77; in the planar modes index 0 sets no plane, so the bytes are 0.
  EXPECT_EQ(rasterjet::fillByte(1), 0x77);
  EXPECT_EQ(rasterjet::fillByte(2), 0x00);
  EXPECT_EQ(rasterjet::fillByte(3), 0x00);
}

// In the planar modes each bit of the index picks a plane: bit 0 the one at offset 0, bit 1
// planeOffset1, bit 2 planeOffset2. Index 5 is binary 101 and gives {0, 200}. Mode 3 makes one
// exception: index 7 goes to the fourth plane alone instead of the first three. Mode 1 has a
// single plane, and there the index itself is the value drawn, at 4 bits a pixel.
TEST(PlaneDispatch, ChoosesThePlanesOfTheColourIndex) {
  struct Case {
    std::int32_t colorMode, colorIndex;
    std::vector<std::int32_t> planes;
    std::int32_t bitsPerPixel, value;
  };
  // Plane offsets 100, 200, 300 for planes 1, 2, 3.
  const Case cases[] = {
      {1, 0, {0}, 4, 0},        {1, 7, {0}, 4, 7},           {1, 5, {0}, 4, 5},
      {2, 0, {}, 1, 1},         {2, 1, {0}, 1, 1},           {2, 2, {100}, 1, 1},
      {2, 3, {0, 100}, 1, 1},   {2, 4, {200}, 1, 1},         {2, 5, {0, 200}, 1, 1},
      {2, 6, {100, 200}, 1, 1}, {2, 7, {0, 100, 200}, 1, 1}, {3, 0, {}, 1, 1},
      {3, 6, {100, 200}, 1, 1}, {3, 7, {300}, 1, 1},
  };
  for (const Case& c : cases) {
    RasterPage page;
    page.colorMode = c.colorMode;
    page.colorIndex = c.colorIndex;
    page.planeOffset1 = 100;
    page.planeOffset2 = 200;
    page.planeOffset3 = 300;
    const rasterjet::PlaneDispatch d = rasterjet::planesToDraw(page);
    const std::vector<std::int32_t> planes(d.planeOffsets, d.planeOffsets + d.count);
    EXPECT_EQ(planes, c.planes) << "mode " << c.colorMode << ", index " << c.colorIndex;
    // With no plane chosen nothing is drawn, so the bits and value are not compared, and those in
    // the index 0 rows of modes 2 and 3 do not matter.
    if (d.count > 0) {
      EXPECT_EQ(d.bitsPerPixel, c.bitsPerPixel) << "mode " << c.colorMode;
      EXPECT_EQ(d.value, c.value) << "mode " << c.colorMode << ", index " << c.colorIndex;
    }
  }
}

TEST(PclCommand, FormatsSignedDecimalsWithoutPadding) {
  struct Case {
    rasterjet::PclNumberCommand command;
    std::int32_t value;
    std::string text;
  };
  const Case cases[] = {
      {rasterjet::PCL_SOURCE_RASTER_WIDTH, 8, "\x1B*r8S"},
      {rasterjet::PCL_SOURCE_RASTER_WIDTH, 401, "\x1B*r401S"},
      {rasterjet::PCL_TRANSFER_BY_PLANE, 0, "\x1B*b0V"},
      {rasterjet::PCL_TRANSFER_BY_ROW, 2484, "\x1B*b2484W"},
      {rasterjet::PCL_TRANSFER_BY_ROW, -3, "\x1B*b-3W"},
      {rasterjet::PCL_TRANSFER_BY_ROW, 2147483647, "\x1B*b2147483647W"},
      {rasterjet::PCL_TRANSFER_BY_ROW, std::numeric_limits<std::int32_t>::min(),
       "\x1B*b-2147483648W"},
  };
  for (const Case& c : cases) {
    // The smallest int32 makes the longest text here: 3 characters before the number, 11 for the
    // number and 1 after it, so 16 bytes with the terminating zero.
    char text[rasterjet::kPclCommandRoom];
    // Filled with a nonzero byte so that the zero checked at text[length] must come from the
    // formatter. The returned length does not count that zero.
    std::memset(text, 'x', sizeof text);
    const std::int32_t length = rasterjet::formatPclCommand(text, c.command, c.value);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(length)), c.text) << c.value;
    EXPECT_EQ(text[length], 0) << c.value;
  }
}

}  // namespace
