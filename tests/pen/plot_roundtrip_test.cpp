// Round trip through the real module: random plots are written as journals, played by the
// journal player against the loaded penplot module, and the stream it sends is run through the
// viewer's plotter simulator. The simulated plotter must draw exactly the segments that the
// journal asked for, each end within the long form's shortfall of the requested point, with the
// pen that was selected, and must end where penX and penY say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host_capture.h"
#include "journal.h"
#include "plot_session.h"
#include "plotter_stream.h"

namespace {

// One requested drawing call of a random plot.
struct Request {
  enum Kind { SELECT_PEN, MOVE_TO, LINE_STRING, PEN_UP } kind;
  std::int32_t pen = 0;
  std::vector<PlotPoint> points;
};

struct RandomPlot {
  std::int32_t penSpacing = 0;  // steps between pens
  std::int16_t firstPen = 0;    // currentPen at the start
  std::string journal;
  std::vector<Request> requests;
};

class PlotGenerator {
 public:
  explicit PlotGenerator(std::uint32_t seed) : random_(seed) {}

  RandomPlot next() {
    RandomPlot plot;
    std::ostringstream j;
    // Whole steps between pens, so that the pens of the simulated plotter sit on the grid.
    plot.penSpacing = pick(0, 9) == 0 ? pick(700000, 3000000) : pick(0, 3000);
    plot.firstPen = static_cast<std::int16_t>(pick(-1, 6));
    j << "set penOffset " << plot.penSpacing << "\nset stepSizeX 1\n";
    j << "set currentPen " << plot.firstPen << "\n";
    j << "set startAction " << pick(0, 4) << "\nset endAction " << pick(0, 4) << "\n";
    j << "set penChangeAction " << pick(0, 4) << "\n";
    j << "set penX " << pick(-100, 100) << "\nset penY " << pick(-100, 100) << "\n";
    j << "beginPlot\n";
    const int calls = pick(0, 25);
    for (int i = 0; i < calls; ++i) {
      Request r;
      switch (pick(0, 9)) {
        case 0:
          r.kind = Request::SELECT_PEN;
          r.pen = pick(0, 9) == 0 ? pick(-2, 300) : pick(1, 4);
          j << "selectPen " << r.pen << "\n";
          break;
        case 1:
        case 2:
          r.kind = Request::MOVE_TO;
          r.points.push_back(point());
          if (pick(0, 5) == 0) r.points[0].x = -1;
          j << "moveTo " << r.points[0].x << "," << r.points[0].y << "\n";
          break;
        case 3:
          r.kind = Request::PEN_UP;
          j << "penUp\n";
          break;
        default: {
          r.kind = Request::LINE_STRING;
          const int count = pick(1, 8);
          j << "drawLineString";
          for (int k = 0; k < count; ++k) {
            // Now and then continue from the point before, or repeat it.
            PlotPoint p = point();
            if (!r.points.empty() && pick(0, 6) == 0) p = r.points.back();
            if (k == 0 && pick(0, 8) == 0) p.x = -1;
            r.points.push_back(p);
            j << " " << p.x << "," << p.y;
          }
          j << "\n";
        }
      }
      plot.requests.push_back(r);
    }
    j << "endPlot\n";
    plot.journal = j.str();
    return plot;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Mostly near points, sometimes across a large sheet, rarely beyond one command's reach.
  PlotPoint point() {
    const int scale = pick(0, 19);
    const int range = scale < 12 ? 150 : scale < 18 ? 200000 : 4000000;
    return {pick(-range, range), pick(-range, range)};
  }

  std::mt19937 random_;
};

constexpr int kPlots = 3000;
constexpr int kPenUnknown = -1000;  // before the plot selects a pen

// The largest shortfall per axis of a move whose longer axis is `m` steps: n - 1 for the
// n pairs of one LONG_MOVE, and at most 63 for the last of several.
std::int64_t shortfallBound(std::int64_t dx, std::int64_t dy) {
  const std::int64_t m = std::max(std::llabs(dx), std::llabs(dy));
  return std::min<std::int64_t>(m / 32767, 63);
}

// True when (x, y) lies within a few steps of the line from (fromX, fromY) to p, between them.
bool nearLine(std::int64_t fromX, std::int64_t fromY, const PlotPoint& p, std::int64_t x,
              std::int64_t y) {
  const double dx = double(p.x - fromX), dy = double(p.y - fromY);
  const double ex = double(x - fromX), ey = double(y - fromY);
  const double length = std::hypot(dx, dy);
  if (length == 0) return x == fromX && y == fromY;
  const double across = std::abs(dx * ey - dy * ex) / length;
  const double along = (dx * ex + dy * ey) / length;
  return across <= 128 && along >= -128 && along <= length + 128;
}

// What the simulated plotter did during one request: the segments it drew, and where it was
// before and after.
struct Observed {
  std::int64_t x0, y0, x1, y1;
  std::vector<plotview::Segment> segments;
};

::testing::AssertionResult matches(const Request& q, const Observed& o, int selectedPen) {
  auto failure = [] { return ::testing::AssertionFailure(); };
  if (q.kind != Request::LINE_STRING) {
    if (!o.segments.empty()) return failure() << "drew with the pen up";
    if (q.kind == Request::MOVE_TO && q.points[0].x != -1) {
      const PlotPoint& p = q.points[0];
      const std::int64_t bound = shortfallBound(p.x - o.x0, p.y - o.y0);
      if (std::llabs(o.x1 - p.x) > bound || std::llabs(o.y1 - p.y) > bound) {
        return failure() << "moved to " << o.x1 << "," << o.y1;
      }
    } else if (o.x1 != o.x0 || o.y1 != o.y0) {
      return failure() << "moved the drawing position";
    }
    return ::testing::AssertionSuccess();
  }
  // Where the line really starts: the first segment's start, since the segments of one line
  // string join up. Without segments every point was where the pen already stood.
  std::int64_t x = o.segments.empty() ? o.x1 : o.segments[0].x0;
  std::int64_t y = o.segments.empty() ? o.y1 : o.segments[0].y0;
  const PlotPoint& p0 = q.points[0];
  if (p0.x == -1 || (p0.x == o.x0 && p0.y == o.y0)) {
    if (x != o.x0 || y != o.y0) return failure() << "the line does not start where the pen was";
  } else {
    const std::int64_t bound = shortfallBound(p0.x - o.x0, p0.y - o.y0);
    if (std::llabs(x - p0.x) > bound || std::llabs(y - p0.y) > bound) {
      return failure() << "the line starts at " << x << "," << y;
    }
  }
  std::size_t next = 0;
  for (std::size_t k = 1; k < q.points.size(); ++k) {
    const PlotPoint& p = q.points[k];
    if (x == p.x && y == p.y) continue;  // nothing to draw
    // A move too long for one command comes as several pieces along the line.
    const std::int64_t bound = shortfallBound(p.x - x, p.y - y);
    const std::int64_t fromX = x, fromY = y;
    do {
      if (next >= o.segments.size()) return failure() << "no segment to point " << k;
      const plotview::Segment& s = o.segments[next++];
      if (s.x0 != x || s.y0 != y || !nearLine(fromX, fromY, p, s.x1, s.y1)) {
        return failure() << "segment " << s.x0 << "," << s.y0 << " - " << s.x1 << "," << s.y1
                         << " for point " << k << " from " << fromX << "," << fromY;
      }
      if (selectedPen != kPenUnknown && s.pen != selectedPen) {
        return failure() << "drawn with pen " << s.pen << ", selected " << selectedPen;
      }
      x = s.x1;
      y = s.y1;
    } while (std::llabs(x - p.x) > bound || std::llabs(y - p.y) > bound);
  }
  if (next != o.segments.size()) return failure() << "segments that no point asked for";
  if (x != o.x1 || y != o.y1) return failure() << "the pen ends elsewhere than the line";
  return ::testing::AssertionSuccess();
}

plotview::Simulation simulateOutput() {
  const std::vector<std::uint8_t> stream = testing_host::outputBytes();
  plotview::Simulation sim;
  plotview::StreamError streamError;
  EXPECT_TRUE(plotview::simulate(stream.data(), stream.size(), sim, streamError))
      << "offset " << streamError.offset << ": " << streamError.message;
  return sim;
}

TEST(PlotRoundTrip, RandomPlotsDrawWhatTheJournalAsked) {
  orvhost::PlotDriver driver;
  std::string error;
  ASSERT_TRUE(orvhost::openPlotDriver(PENPLOT_MODULE, orvhost::kDefaultHostVersion, driver, error))
      << error;
  const PlotStat installed = *orvHost_plotStat();

  PlotGenerator generator(20261222);
  for (int n = 0; n < kPlots; ++n) {
    const RandomPlot plot = generator.next();
    orvHost_reset();
    *orvHost_plotStat() = installed;
    orvhost::JournalPlayer player("plot" + std::to_string(n));
    // Line by line, simulating the stream after each call to see what that call drew.
    std::istringstream in(plot.journal);
    std::string line;
    int lineNumber = 0;
    std::size_t request = 0;
    int selectedPen = kPenUnknown;
    std::int32_t currentPen = plot.firstPen;
    plotview::Simulation before;
    while (std::getline(in, line)) {
      ASSERT_TRUE(player.playLine(line, ++lineNumber, error)) << error;
      const plotview::Simulation after = simulateOutput();
      const bool isRequest = line.rfind("set ", 0) != 0 && line != "beginPlot" && line != "endPlot";
      if (isRequest) {
        const Request& q = plot.requests[request++];
        if (q.kind == Request::SELECT_PEN) {
          selectedPen = q.pen & 0xFF;
          // The carriage shifts by the spacing times the pen difference, between pens 1 to 4.
          const bool shifts = currentPen >= 1 && currentPen <= 4 && q.pen < 5;
          const std::int64_t wanted =
              shifts ? (std::int64_t{currentPen} - q.pen) * plot.penSpacing : 0;
          const std::int64_t shiftY = after.shiftY - before.shiftY;
          ASSERT_EQ(after.shiftX, before.shiftX) << "plot " << n << ", line " << lineNumber;
          ASSERT_LE(std::llabs(shiftY - wanted), shortfallBound(0, wanted))
              << "plot " << n << ", line " << lineNumber << ": shifted " << shiftY << ", wanted "
              << wanted << "\n"
              << plot.journal;
          currentPen = static_cast<std::int16_t>(q.pen);
        }
        const Observed o{before.x,
                         before.y,
                         after.x,
                         after.y,
                         {after.segments.begin() + before.segments.size(), after.segments.end()}};
        ASSERT_TRUE(matches(q, o, selectedPen))
            << "plot " << n << ", line " << lineNumber << ": " << line << "\n"
            << plot.journal;
      }
      before = after;
    }
    ASSERT_EQ(request, plot.requests.size());
    EXPECT_EQ(before.plotsBegun, 1);
    EXPECT_EQ(before.plotsEnded, 1);
    EXPECT_FALSE(before.penDown);
    const PlotStat& stat = *orvHost_plotStat();
    ASSERT_EQ(before.x, stat.penX) << "plot " << n << "\n" << plot.journal;
    ASSERT_EQ(before.y, stat.penY) << "plot " << n << "\n" << plot.journal;
  }
}

}  // namespace
