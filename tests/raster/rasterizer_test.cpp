// The stand-in host's rasteriser, reached as a driver reaches it (RasterServices): the line
// shape, the packing of pixels as PCL reads them, its trace line, and that it writes nothing
// outside the bounds and the plane whatever it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "host_capture.h"
#include "host_services.h"

namespace {

// Draws into small byte planes and compares the result with text pictures, expected bytes or, for
// random lines, a separate distance calculation for each pixel. Calls mostly go through rasterize,
// which fixes the seventh argument at 0; draw adds a zeroed 1-bit plane and turns it into text.
// Tests that need a null pointer or a false count call the function pointer directly, since a
// vector and a reference cannot express these. Planes are local to each test, but the trace
// belongs to the host, so the trace test resets the host before it starts.
std::int32_t rasterize(const std::vector<PlotPoint>& points, const RasterBounds& bounds,
                       std::uint8_t* plane, std::int32_t bytesPerRow, std::int32_t bpp,
                       std::int32_t value, std::int32_t width) {
  return orvHost_rasterServices()->rasterizeLineString(
      points.data(), static_cast<std::int32_t>(points.size()), &bounds, plane, bytesPerRow, bpp, 0,
      value, width);
}

// A 1-bit plane of w x h pixels drawn once, as rows of '#' and '.', row 0 first.
std::string draw(std::int32_t w, std::int32_t h, const std::vector<PlotPoint>& points,
                 std::int32_t width) {
  // Rounds up to whole bytes: 8 pixels take (8 + 7) / 8 = 1 byte, 9 pixels take 2.
  const std::int32_t bytesPerRow = (w + 7) / 8;
  std::vector<std::uint8_t> plane(static_cast<std::size_t>(bytesPerRow * h), 0);
  // Bounds include their last row and column, hence w - 1 and h - 1.
  rasterize(points, {0, 0, w - 1, h - 1}, plane.data(), bytesPerRow, 1, 1, width);
  std::string picture;
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      // Pixel x sits in byte x / 8 at bit 7 - x % 8: x = 3 is bit 4 of byte 0, x = 9 is bit 6 of
      // byte 1.
      picture +=
          (plane[static_cast<std::size_t>(y * bytesPerRow + x / 8)] >> (7 - x % 8)) & 1 ? '#' : '.';
    }
    picture += '\n';
  }
  return picture;
}

// A pixel is set when its centre is within half the width of the line, the edge included. Width 2
// from 2,1 to 5,1 has radius 1, so 1,1 is set at distance 1 while 1,0 at about 1.41 is not.
TEST(Rasterizer, DrawsRoundLinesOfTheirWidth) {
  struct Case {
    const char* name;
    std::vector<PlotPoint> points;
    std::int32_t width;
    std::string picture;
  };
  const Case cases[] = {
      {"thin horizontal line on row 1",
       {{1, 1}, {6, 1}},
       1,
       "........\n"
       ".######.\n"
       "........\n"},
      {"width 0 and negative widths are thin",
       {{1, 1}, {6, 1}},
       -5,
       "........\n"
       ".######.\n"
       "........\n"},
      {"thin vertical",
       {{2, 0}, {2, 2}},
       0,
       "..#.....\n"
       "..#.....\n"
       "..#.....\n"},
      {"thin diagonal",
       {{0, 0}, {2, 2}},
       1,
       "#.......\n"
       ".#......\n"
       "..#.....\n"},
      {"a dot",
       {{3, 1}},
       0,
       "........\n"
       "...#....\n"
       "........\n"},
      {"width 2: round ends one dot out",
       {{2, 1}, {5, 1}},
       2,
       "..####..\n"
       ".######.\n"
       "..####..\n"},
      {"a round dot of width 4: centres within 2 of 3,2",
       {{3, 2}},
       4,
       "...#....\n"
       "..###...\n"
       ".#####..\n"
       "..###...\n"
       "...#....\n"},
      {"a join",
       {{0, 0}, {4, 0}, {4, 3}},
       1,
       "#####...\n"
       "....#...\n"
       "....#...\n"
       "....#...\n"},
      {"clipped at every side",
       {{-5, -5}, {20, 20}},
       3,
       "###.....\n"
       "####....\n"
       "#####...\n"},
  };
  for (const Case& c : cases) {
    // The picture also sets the plane's height, so each of its rows must be 8 characters and end
    // in a newline, the last one too.
    const auto rows =
        static_cast<std::int32_t>(std::count(c.picture.begin(), c.picture.end(), '\n'));
    EXPECT_EQ(draw(8, rows, c.points, c.width), c.picture) << c.name;
  }
}

// Pixels as PCL reads them: the first pixel of a byte in its most significant bit or nibble;
// the value cut to the pixel's bits; other pixels of a byte kept.
TEST(Rasterizer, PacksPixelsFirstPixelInTheHighBits) {
  // Pixels x0 to x1, both included, are drawn on a row of two bytes that start as fill; row holds
  // those two bytes afterwards.
  struct Case {
    const char* name;
    std::int32_t bpp, value, x0, x1;
    std::uint8_t fill;
    std::vector<std::uint8_t> row;
  };
  // For 1 bit, pixels 6..9 are the two low bits of byte 0 (0x03) and the two high bits of byte 1
  // (0xC0). For 4 bits, 0x1C is cut to 0xC and pixel 3 is the low nibble of byte 1, giving 0x0C.
  const Case cases[] = {
      {"1 bit, pixel 0", 1, 1, 0, 0, 0x00, {0x80, 0x00}},
      {"1 bit, pixels 6..9", 1, 1, 6, 9, 0x00, {0x03, 0xC0}},
      {"1 bit, value 0 clears", 1, 0, 1, 14, 0xFF, {0x80, 0x01}},
      {"1 bit, value 3 is 1", 1, 3, 8, 8, 0x00, {0x00, 0x80}},
      {"4 bits, pixel 0 high nibble", 4, 5, 0, 0, 0x77, {0x57, 0x77}},
      {"4 bits, pixel 1 low nibble", 4, 5, 1, 1, 0x77, {0x75, 0x77}},
      {"4 bits, pixels 1..2", 4, 0, 1, 2, 0x77, {0x70, 0x07}},
      {"4 bits, value cut to 4 bits", 4, 0x1C, 3, 3, 0x00, {0x00, 0x0C}},
      {"4 bits, a whole row", 4, 6, 0, 3, 0x77, {0x66, 0x66}},
      {"2 bits", 2, 2, 3, 4, 0x00, {0x02, 0x80}},
      {"8 bits", 8, 0xAB, 1, 1, 0x11, {0x11, 0xAB}},
  };
  for (const Case& c : cases) {
    // The 0xEE at either end is a guard: drawing starts at the second byte, so a write one byte
    // too early or too late shows.
    std::vector<std::uint8_t> plane = {0xEE, c.fill, c.fill, 0xEE};
    // Two bytes hold 16, 8, 4 or 2 pixels, and the bounds end at the last of them.
    const std::int32_t pixels = 16 / c.bpp;
    rasterize({{c.x0, 0}, {c.x1, 0}}, {0, 0, pixels - 1, 0}, plane.data() + 1, 2, c.bpp, c.value,
              0);
    EXPECT_EQ(std::vector<std::uint8_t>(plane.begin() + 1, plane.end() - 1), c.row) << c.name;
    EXPECT_EQ(plane.front(), 0xEE) << c.name;
    EXPECT_EQ(plane.back(), 0xEE) << c.name;
  }
}

TEST(Rasterizer, BoundsNotAtTheOriginMoveTheFirstPixel) {
  // Device (10, 20) is row 0, column 0 of a plane whose extent starts there.
  std::vector<std::uint8_t> plane(4, 0);
  // Columns 10 to 25 are 16 pixels, which fill the 2 bytes of a row exactly.
  rasterize({{10, 20}, {11, 21}}, {10, 20, 25, 21}, plane.data(), 2, 1, 1, 0);
  // Device (11, 21) is row 1, column 1: byte 2, bit 6, hence 0x40.
  EXPECT_EQ(plane, (std::vector<std::uint8_t>{0x80, 0x00, 0x40, 0x00}));
}

// Each call spoils one argument and keeps the others drawable. They share one plane that is
// compared once at the end; drawing the line would at least set the clear top bit of its first
// byte.
TEST(Rasterizer, IgnoresCallsItCannotDraw) {
  std::vector<std::uint8_t> plane(4, 0x5A);
  const std::vector<PlotPoint> line = {{0, 0}, {7, 1}};
  const RasterBounds page{0, 0, 7, 1};
  auto& rasterizeFn = orvHost_rasterServices()->rasterizeLineString;
  rasterizeFn(nullptr, 2, &page, plane.data(), 2, 1, 0, 1, 3);
  rasterizeFn(line.data(), 0, &page, plane.data(), 2, 1, 0, 1, 3);
  rasterizeFn(line.data(), -1, &page, plane.data(), 2, 1, 0, 1, 3);
  rasterizeFn(line.data(), 2, nullptr, plane.data(), 2, 1, 0, 1, 3);
  // With no plane to compare, this call passes by returning at all.
  rasterizeFn(line.data(), 2, &page, nullptr, 2, 1, 0, 1, 3);
  rasterizeFn(line.data(), 2, &page, plane.data(), 0, 1, 0, 1, 3);
  rasterizeFn(line.data(), 2, &page, plane.data(), -2, 1, 0, 1, 3);
  rasterizeFn(line.data(), 2, &page, plane.data(), 2, 3, 0, 1, 3);
  rasterizeFn(line.data(), 2, &page, plane.data(), 2, 0, 0, 1, 3);
  // Only the x range is reversed; the rows 0 to 1 stay valid.
  const RasterBounds inverted{7, 0, 0, 1};
  rasterizeFn(line.data(), 2, &inverted, plane.data(), 2, 1, 0, 1, 3);
  EXPECT_EQ(plane, std::vector<std::uint8_t>(4, 0x5A));
}

// Distance from (px, py) to the segment a-b.
double distance(double px, double py, const PlotPoint& a, const PlotPoint& b) {
  // Converting to double before subtracting keeps far-apart coordinates from overflowing int.
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double length2 = dx * dx + dy * dy;
  // t is how far along a-b the nearest point lies. Equal end points would divide by zero, so a dot
  // takes t = 0.
  double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0;
  // Clamping gives the round ends: for a = (0,0), b = (4,0) and the point (6,0), t = 24 / 16 = 1.5
  // becomes 1 and the distance is 2.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Random lines on random planes, the plane between guard bytes: nothing outside the bounds, the
// row's bytes or the plane is written; inside, a pixel is set exactly when its centre lies
// within the line's half width of the line (up to rounding at the edge).
TEST(Rasterizer, SetsExactlyTheCoveredPixelsWithinTheBoundsAndNothingElse) {
  // The fixed seed repeats the same cases with the same standard library, so the case number in a
  // failure can be found again. Adding or moving a pick changes all the cases after it.
  std::mt19937 random(4242);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  constexpr std::size_t kGuard = 64;
  int checkedPixels = 0;
  for (int n = 0; n < 3000; ++n) {
    const int bpp = std::array<int, 4>{1, 2, 4, 8}[static_cast<std::size_t>(pick(0, 3))];
    const std::int32_t bytesPerRow = pick(1, 9);
    const RasterBounds bounds{pick(-20, 20), pick(-20, 20), 0, 0};
    RasterBounds b = bounds;
    // The extent may reach past the row's bytes, which also limit the drawing.
    b.xMax = b.xMin + pick(0, bytesPerRow * 8 / bpp + 10);
    b.yMax = b.yMin + pick(0, 12);
    const std::size_t rows = static_cast<std::size_t>(b.yMax - b.yMin + 1);
    const std::size_t planeSize = rows * static_cast<std::size_t>(bytesPerRow);
    std::vector<std::uint8_t> buffer(planeSize + 2 * kGuard, 0xC3);
    std::uint8_t* plane = buffer.data() + kGuard;
    // The plane starts at zero between its 0xC3 guards, so a pixel that is not 0 must have been
    // drawn.
    std::memset(plane, 0, planeSize);
    // About one case in ten takes points from the whole int range (0) and one in ten takes any int
    // as width (1); the rest stay near the plane.
    const int extreme = pick(0, 9);
    std::vector<PlotPoint> points(static_cast<std::size_t>(pick(1, 4)));
    for (PlotPoint& p : points) {
      if (extreme == 0) {
        p = {pick(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()),
             pick(std::numeric_limits<int>::min(), std::numeric_limits<int>::max())};
      } else {
        p = {pick(-40, 60), pick(-30, 40)};
      }
    }
    const std::int32_t width =
        extreme == 1 ? pick(std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
                     : pick(-2, 9);
    const std::int32_t value = pick(1, 255);
    const std::int32_t pixel = value & ((1 << bpp) - 1);
    rasterize(points, b, plane, bytesPerRow, bpp, value, width);
    for (std::size_t i = 0; i < kGuard; ++i) {
      ASSERT_EQ(buffer[i], 0xC3) << "written before the plane, case " << n;
      ASSERT_EQ(buffer[kGuard + planeSize + i], 0xC3) << "written after the plane, case " << n;
    }
    // Widths below 1 count as 1, so the radius is never less than 0.5.
    const double r = std::max(width, 1) / 2.0;
    const std::int32_t perRow = bytesPerRow * 8 / bpp;
    for (std::int32_t row = 0; row < static_cast<std::int32_t>(rows); ++row) {
      for (std::int32_t col = 0; col < perRow; ++col) {
        const std::uint8_t byte = plane[row * bytesPerRow + col * bpp / 8];
        // The first pixel of a byte has the largest shift: at 4 bits, column 3 is in byte 12 / 8 =
        // 1 with shift 8 - 4 * 2 = 0, the low nibble.
        const int shift = 8 - bpp * (col % (8 / bpp) + 1);
        const int got = (byte >> shift) & ((1 << bpp) - 1);
        ASSERT_TRUE(got == 0 || got == pixel) << "case " << n;
        const std::int32_t x = b.xMin + col;
        const std::int32_t y = b.yMin + row;
        // The row's bytes can reach beyond the bounds, and those pixels must stay untouched.
        if (x > b.xMax) {
          ASSERT_EQ(got, 0) << "pixel past xMax set, case " << n;
          continue;
        }
        if (extreme <= 1) continue;  // far lines: only where nothing may be written
        // A single point is measured as a segment of no length. Otherwise the nearest segment
        // decides, so a string covers the union of its segments.
        double d = points.size() == 1 ? distance(x, y, points[0], points[0]) : HUGE_VAL;
        for (std::size_t k = 0; k + 1 < points.size(); ++k) {
          d = std::min(d, distance(x, y, points[k], points[k + 1]));
        }
        // Pixels within 1e-9 of the edge may be either way here; the fixed pictures settle such
        // ties.
        if (d < r - 1e-9) {
          ASSERT_EQ(got, pixel) << "uncovered at " << x << "," << y << ", case " << n;
        } else if (d > r + 1e-9) {
          ASSERT_EQ(got, 0) << "set at " << x << "," << y << ", case " << n;
        }
        ++checkedPixels;
      }
    }
  }
  // Keeps a change to the random ranges from quietly leaving few pixels to compare.
  EXPECT_GT(checkedPixels, 100000);
}

TEST(Rasterizer, TracesEachCall) {
  testing_host::freshHost();
  // The plane lies in a block from the host's allocator, and the trace gives it as an offset into
  // that block.
  auto* block = static_cast<std::uint8_t*>(dlmSystem_orvMalloc(8));
  ASSERT_NE(block, nullptr);
  const std::vector<PlotPoint> points = {{-1, 2}, {7, -3}, {0, 0}};
  const RasterBounds bounds{0, 0, 7, 1};
  // Two rows of 2 bytes from offset 4 end exactly at the block's end. The bounds are 8 pixels wide
  // but a row holds only 4 at this depth.
  rasterize(points, bounds, block + 4, 2, 4, 6, 3);
  // A call with no points and null bounds draws nothing, yet must still leave its trace line.
  orvHost_rasterServices()->rasterizeLineString(points.data(), 0, nullptr, block, 1, 1, 0, 1, 0);
  dlmSystem_orvFree(block);
  EXPECT_EQ(testing_host::traceLines(),
            (std::vector<std::string>{
                "malloc 8 ok",
                "rasterize count=3 bounds=0,0,7,1 plane=+4 bytesPerRow=2 bpp=4 value=6 width=3 "
                "points=-1,2 7,-3 0,0",
                "rasterize count=0 bounds=null plane=+0 bytesPerRow=1 bpp=1 value=1 width=0 "
                "points=",
                "free"}));
}

}  // namespace
