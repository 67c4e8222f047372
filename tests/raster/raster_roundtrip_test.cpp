// Round trip through the real module: random drawings in every raster mode code are written as
// journals and played against the loaded rasterjet module; the job it sends is read back by the
// viewer's reader. Beside it the test draws its own model of the page: the pen colours, plane
// dispatch and marks as the driver must make them, each drawn by the host's rasteriser into
// planes of the page's layout. The page the viewer reads must equal the model pixel for pixel,
// its first printed row being the bitmap's last.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host_capture.h"
#include "journal.h"
#include "number_text.h"
#include "pcl_job.h"
#include "plot_session.h"
#include "raster_modes.h"

namespace {

// The test's own model of the driver's page, drawn by the colour modes' table.
struct ModelPage {
  const rasterjet::ColorModeInfo* colors = &rasterjet::colorModeInfo(rasterjet::COLOR_MODE_CMY);
  std::int32_t colorIndex =
      0;  // the mode and index are carried from plot to plot like the module's
  std::int32_t lineWeight = 0;
  double dotScale = 0;
  RasterBounds bounds{};
  std::int32_t w = 0, h = 0, bytesPerRow = 0;
  std::vector<std::vector<std::uint8_t>> planes;

  void begin(std::int32_t code, double width, double height, double stepX, double stepY,
             int unitsCode) {
    colors = rasterjet::rasterMode(code).colors;
    const double factors[] = {0.0, 0.0254, 0.254, 2.54, 25.4, 1.0 / 12, 1.0};
    dotScale = (unitsCode >= 0 && unitsCode <= 6 ? factors[unitsCode] : 0.0) / (stepX * 2.54);
    bounds = {0, 0, static_cast<std::int32_t>(width / stepX + 0.5),
              static_cast<std::int32_t>(height / stepY + 0.5)};
    w = bounds.xMax + 1;
    h = bounds.yMax + 1;
    bytesPerRow = (w * colors->bitsPerDot + 7) / 8;
    const std::size_t size = static_cast<std::size_t>(bytesPerRow) * static_cast<std::size_t>(h);
    planes.assign(static_cast<std::size_t>(colors->planes),
                  std::vector<std::uint8_t>(size, colors->fillByte));
  }

  void selectPen(std::int32_t pen) { colorIndex = colors->colorIndexOfPen[pen & 7]; }

  void draw(const std::vector<PlotPoint>& points, std::int32_t width) {
    const std::int32_t bpp = colors->bitsPerDot;
    const std::int32_t value = bpp == 1 ? 1 : colorIndex;
    for (std::size_t p = 0; p < planes.size(); ++p) {
      if ((colors->planesOfIndex[colorIndex] & (1u << p)) == 0) continue;
      orvHost_rasterServices()->rasterizeLineString(
          points.data(), static_cast<std::int32_t>(points.size()), &bounds, planes[p].data(),
          bytesPerRow, bpp, 0, value, width);
    }
  }

  void drawPoints(const std::vector<PlotPoint>& points, double dotSize) {
    const auto half = static_cast<std::int32_t>(dotSize * dotScale / 2.0);
    for (const PlotPoint& p : points)
      draw({{p.x - half, p.y + half}, {p.x + half, p.y + half}}, 2 * half);
  }

  void end() {
    colorIndex = 0;
    lineWeight = 0;
  }

  // The pixel value the viewer must read at column x of bitmap row r.
  std::uint8_t pixel(std::int32_t x, std::int32_t r) const {
    const std::size_t row = static_cast<std::size_t>(r) * static_cast<std::size_t>(bytesPerRow);
    if (colors->bitsPerDot == 4) {
      const std::uint8_t byte = planes[0][row + static_cast<std::size_t>(x / 2)];
      return static_cast<std::uint8_t>(x % 2 == 0 ? byte >> 4 : byte & 15);
    }
    std::uint8_t value = 0;
    for (std::size_t p = 0; p < planes.size(); ++p) {
      if ((planes[p][row + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1)
        value |= std::uint8_t(1u << p);
    }
    return value;
  }
};

class DrawingGenerator {
 public:
  explicit DrawingGenerator(std::uint32_t seed) : random_(seed) {}

  // A journal of one plot in raster mode `code`, with the model drawn alongside.
  std::string next(std::int32_t code, ModelPage& model) {
    std::ostringstream j;
    using textnum::shortest;  // the doubles exactly, as the player reads them back
    const double steps[] = {1.0, 0.5, 25.4 / 300, 0.25};
    const double stepX = steps[pick(0, 3)];
    const double stepY = pick(0, 1) ? stepX : steps[pick(0, 3)];
    // Whole steps, or now and then a fraction that rounds either way; now and then rows long
    // enough for the encoder's long runs.
    const double width = ((pick(0, 5) == 0 ? pick(100, 700) : pick(1, 90)) +
                          (pick(0, 3) == 0 ? pick(0, 99) / 100.0 : 0)) *
                         stepX;
    const double height = (pick(1, 50) + (pick(0, 3) == 0 ? pick(0, 99) / 100.0 : 0)) * stepY;
    const int paper = pick(0, 4);
    const int units = pick(-1, 7);
    j << "set paperIndex " << paper << "\nset paperSizes[" << paper << "] " << shortest(width)
      << " " << shortest(height) << "\nset stepSizeX " << shortest(stepX) << "\nset stepSizeY "
      << shortest(stepY) << "\nset unitsCode " << units << "\nset rasterModeCode " << code << "\n";
    if (pick(0, 3) == 0) {
      const std::int32_t pen = pick(0, 9);
      j << "selectPen " << pen << "\n";  // with the mode of the plot before
      model.selectPen(pen);
    }
    if (pick(0, 2) == 0) {
      model.lineWeight = pick(0, 6);
      j << "setLineWeight " << model.lineWeight << "\n";
    }
    j << "beginPlot\nexpect status 0\n";
    model.begin(code, width, height, stepX, stepY, units);
    double dotSize = 0;
    const int calls = pick(0, 30);
    for (int i = 0; i < calls; ++i) {
      switch (pick(0, 9)) {
        case 0:
        case 1: {
          const std::int32_t pen = pick(0, 12) == 0 ? pick(-300, 70000) : pick(0, 8);
          j << "selectPen " << pen << "\n";
          model.selectPen(pen);
          break;
        }
        case 2:
          model.lineWeight = pick(0, 5) == 0 ? pick(-3, 40) : pick(0, 6);
          j << "setLineWeight " << model.lineWeight << "\n";
          break;
        case 3: {
          dotSize = pick(0, 4) == 0 ? 0 : pick(0, 800) / 100.0 * stepX * 2.54 * 10;
          j << "set dotSize " << shortest(dotSize) << "\n";
          std::vector<PlotPoint> points(static_cast<std::size_t>(pick(0, 4)));
          j << "drawPoints";
          for (PlotPoint& p : points) {
            p = point(model);
            j << " " << p.x << "," << p.y;
          }
          j << "\n";
          model.drawPoints(points, dotSize);
          break;
        }
        default: {
          std::vector<PlotPoint> points(static_cast<std::size_t>(pick(1, 6)));
          j << "drawLineString";
          for (PlotPoint& p : points) {
            p = point(model);
            j << " " << p.x << "," << p.y;
          }
          j << "\n";
          model.draw(points, model.lineWeight);
        }
      }
    }
    j << "endPlot\n";
    return j.str();
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Mostly on the page, sometimes off its edges, rarely far away.
  PlotPoint point(const ModelPage& m) {
    if (pick(0, 30) == 0) return {pick(-2000000000, 2000000000), pick(-2000000000, 2000000000)};
    return {pick(-8, m.w + 8), pick(-8, m.h + 8)};
  }

  std::mt19937 random_;
};

#ifdef _WIN32
constexpr int kPlotsPerMode = 60;
#else
constexpr int kPlotsPerMode = 250;
#endif

TEST(RasterRoundTrip, TheJobPrintsThePageTheRasteriserDrew) {
  orvhost::PlotDriver driver;
  std::string error;
  ASSERT_TRUE(
      orvhost::openPlotDriver(RASTERJET_MODULE, orvhost::kDefaultHostVersion, driver, error))
      << error;
  const PlotStat installed = *orvHost_plotStat();
  orvHost_setTracing(0);
  DrawingGenerator generator(20261223);
  ModelPage model;
  int pixels = 0;
  for (int n = 0; n < kPlotsPerMode; ++n) {
    for (const rasterjet::RasterMode& mode : rasterjet::kRasterModes) {
      const std::int32_t code = mode.code;
      const std::string journal = generator.next(code, model);
      orvHost_reset();
      *orvHost_plotStat() = installed;
      orvhost::JournalPlayer player("plot" + std::to_string(n) + "-" + std::to_string(code));
      std::istringstream in(journal);
      ASSERT_TRUE(player.play(in, error)) << error << "\n" << journal;
      model.end();
      EXPECT_EQ(orvHost_liveBlocks(), 0);

      const std::vector<std::uint8_t> job = testing_host::outputBytes();
      std::vector<pclview::Page> pages;
      pclview::JobError jobError;
      ASSERT_TRUE(pclview::readJobs(job.data(), job.size(), pages, jobError))
          << "offset " << jobError.offset << ": " << jobError.message << "\n"
          << journal;
      ASSERT_EQ(pages.size(), 1u);
      const pclview::Page& page = pages[0];
      ASSERT_EQ(page.width, model.w) << journal;
      ASSERT_EQ(page.height, model.h) << journal;
      EXPECT_EQ(page.resolution, 300);
      EXPECT_EQ(page.compressedRows, mode.compressRows ? model.h : 0);
      EXPECT_EQ(page.setup, model.colors->mode);
      for (std::int32_t printed = 0; printed < page.height; ++printed) {
        const std::int32_t r = model.h - 1 - printed;
        for (std::int32_t x = 0; x < page.width; ++x) {
          ASSERT_EQ(int(page.pixel(x, printed)), int(model.pixel(x, r)))
              << "pixel " << x << " of bitmap row " << r << ", mode code " << code << "\n"
              << journal;
          ++pixels;
        }
      }
    }
  }
  EXPECT_GT(pixels, 100000);
}

}  // namespace
