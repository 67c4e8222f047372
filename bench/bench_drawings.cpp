/*
 * Draws fixed test content through rasterjet, placed by the bounds of the current page. setUpSheet
 * fills the shared PlotStat and installs the raster services; the caller then begins the plot, and
 * only after that may drawChart or drawHouses run, since both take the page size from pageState.
 * The houses are journal strokes, replayed once per tile.
 */
#include "bench_drawings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_host.h"
#include "raster_slots.h"

namespace bench {
namespace {

// One dot is 25.4 / 300, about 0.0847 mm, so the 841 mm of A0 span some 9,933 steps.
constexpr double kStepMm = 25.4 / 300;

void line(std::vector<PlotPoint> points) {
  const PointList list{static_cast<std::int32_t>(points.size()), points.data()};
  rasterjet::drawLineString(&list);
}

// The bounds are inclusive: an xMax of 9933 means 9,934 columns.
std::int32_t pageWidth() {
  return rasterjet::pageState().bounds.xMax + 1;
}
std::int32_t pageHeight() {
  return rasterjet::pageState().bounds.yMax + 1;
}

// The pen changes and line strings of a journal, in order.
struct Stroke {
  std::int32_t pen;  // -1: a line string follows in `points`
  std::vector<PlotPoint> points;
};

std::vector<Stroke> readJournalStrokes(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "orvbench: cannot read %s\n", path);
    std::exit(1);
  }
  std::vector<Stroke> strokes;
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream words(text);
    std::string verb;
    words >> verb;
    if (verb == "selectPen") {
      // A missing or unreadable number leaves pen 0, which still counts as a pen change.
      Stroke s{0, {}};
      words >> s.pen;
      strokes.push_back(s);
    } else if (verb == "drawLineString") {
      Stroke s{-1, {}};
      std::string point;
      while (words >> point) {
        PlotPoint p{};
        if (std::sscanf(point.c_str(), "%d,%d", &p.x, &p.y) == 2) s.points.push_back(p);
      }
      strokes.push_back(s);
    }
  }
  return strokes;
}

}  // namespace

void setUpSheet(const Sheet& sheet, std::int16_t rasterModeCode) {
  PlotStat& stat = plotStat();
  stat.paperIndex = 0;
  stat.paperSizes[0].width = sheet.widthMm;
  stat.paperSizes[0].height = sheet.heightMm;
  stat.stepSizeX = kStepMm;
  stat.stepSizeY = kStepMm;
  stat.unitsCode = 4;
  stat.rasterModeCode = rasterModeCode;
  stat.dotSize = 1.0;
  rasterjet::installRasterServices(rasterServices());
}

void drawChart() {
  const std::int32_t w = pageWidth() - 1, h = pageHeight() - 1;
  rasterjet::setLineWeight(3);
  rasterjet::selectPen(7);
  line({{100, 100}, {w - 100, 100}, {w - 100, h - 100}, {100, h - 100}, {100, 100}});
  rasterjet::selectPen(1);
  for (std::int32_t x = 600; x < w - 100; x += 600) line({{x, 600}, {x, h - 600}});
  for (std::int32_t y = 600; y < h - 100; y += 900) line({{600, y}, {w - 600, y}});
  for (int pen = 2; pen <= 6; pen += 4) {
    rasterjet::selectPen(pen);
    std::vector<PlotPoint> curve;
    for (int i = 0; i <= 400; ++i) {
      const double t = i / 400.0;
      // The 401 points run from x = 600 to w - 600 while the swing shrinks from 5000 dots to half
      // that; pen 6 mirrors pen 2 about the middle of the page.
      curve.push_back({static_cast<std::int32_t>(600 + t * (w - 1200)),
                       static_cast<std::int32_t>(h / 2 + (pen == 2 ? 1 : -1) * 5000 *
                                                             std::sin(t * 12.0) * (1 - t / 2))});
    }
    line(curve);
  }
  rasterjet::selectPen(3);
  std::vector<PlotPoint> dots;
  // x climbs to 8560 while y restarts at 1200 after every 50 dots, giving four slanted rows.
  for (int i = 0; i < 200; ++i) dots.push_back({600 + 40 * i, 1200 + 60 * (i % 50)});
  const PointList list{static_cast<std::int32_t>(dots.size()), dots.data()};
  rasterjet::drawPoints(&list);
}

void drawHouses(int tiles) {
  // Parsed on the first call only; later calls replay the strokes from memory.
  static const std::vector<Stroke> house = readJournalStrokes(ORV_HOUSE_JOURNAL);
  rasterjet::setLineWeight(3);
  for (int ty = 0; ty < tiles; ++ty) {
    for (int tx = 0; tx < tiles; ++tx) {
      // Multiplying in 64 bits before dividing spreads the remainder over the tiles: with 9,934
      // columns and 8 tiles, tile 3 starts at 3725, not at 3 * 1241 = 3723.
      const std::int32_t x0 = static_cast<std::int32_t>(std::int64_t{pageWidth()} * tx / tiles);
      const std::int32_t y0 = static_cast<std::int32_t>(std::int64_t{pageHeight()} * ty / tiles);
      for (const Stroke& s : house) {
        if (s.pen >= 0) {
          rasterjet::selectPen(s.pen);
          continue;
        }
        std::vector<PlotPoint> points;
        for (const PlotPoint& p : s.points) points.push_back({x0 + p.x / 2, y0 + p.y / 2});
        line(points);
      }
    }
  }
}

}  // namespace bench
