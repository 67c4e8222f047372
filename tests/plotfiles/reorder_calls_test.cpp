// --reorder's filter in front of the calls sink: the ink that reaches the host calls is the
// same as without it (every segment, either way round, with its pen and line weight; every
// dot), pens come in the order of first use, pages stay apart, and the travel and lifts that
// the filter reports are those of the calls made (pen-ups, moves with the pen up).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "drawing_calls.h"
#include "plot_calls.h"
#include "reorder.h"

namespace {

using drawing::Point2;

// The host calls as ink: segments and dots with their page, pen and weight, and the pen's way.
class InkCalls : public orvhost::PlotCalls {
 public:
  using Segment = std::tuple<int, int, int, std::int32_t, std::int32_t, std::int32_t, std::int32_t>;
  using Dot = std::tuple<int, int, int, std::int32_t, std::int32_t>;

  std::vector<Segment> segments;
  std::vector<Dot> dots;
  std::vector<std::vector<int>> pens;  // the pens selected on each page, in order
  double travel = 0;                   // steps, with the pen up
  std::uint64_t penDowns = 0;
  std::uint64_t penUps = 0;

  void setPaperIndex(std::int16_t) override {}
  void setDotSize(double) override {}
  std::int32_t beginPlot() override {
    ++page_;
    pens.emplace_back();
    at_ = {0, 0};
    down_ = false;
    return 0;
  }
  void endPlot() override { EXPECT_FALSE(down_) << "endPlot with the pen down"; }
  void selectPen(std::int32_t pen) override {
    EXPECT_FALSE(down_) << "selectPen with the pen down";
    pen_ = pen;
    pens.back().push_back(pen);
  }
  void setLineWeight(std::int32_t weight) override { weight_ = weight; }
  void penUp() override {
    ++penUps;
    down_ = false;
  }
  void moveTo(PlotPoint p) override {
    EXPECT_FALSE(down_) << "moveTo with the pen down";
    moveUp(p);
  }
  void drawLineString(std::span<const PlotPoint> points) override {
    ASSERT_GE(points.size(), 2u);
    if (!down_) {
      EXPECT_TRUE(points[0].x == at_.x && points[0].y == at_.y) << "a line not from the pen";
      ++penDowns;
      down_ = true;
    }
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      auto a = std::pair{points[i].x, points[i].y}, b = std::pair{points[i + 1].x, points[i + 1].y};
      if (b < a) std::swap(a, b);
      segments.emplace_back(page_, pen_, weight_, a.first, a.second, b.first, b.second);
    }
    at_ = points.back();
  }
  void dot(PlotPoint p) override {
    moveUp(p);
    dots.emplace_back(page_, pen_, weight_, p.x, p.y);
    ++penDowns;
    down_ = true;  // the pen stays down on the dot, as on a pen plotter
  }

  void sort() {
    std::sort(segments.begin(), segments.end());
    std::sort(dots.begin(), dots.end());
  }

 private:
  void moveUp(PlotPoint p) {
    travel += std::hypot(static_cast<double>(p.x) - at_.x, static_cast<double>(p.y) - at_.y);
    at_ = p;
  }
  int page_ = 0;
  int pen_ = 0;
  int weight_ = 0;
  bool down_ = false;
  PlotPoint at_{};
};

using Drawing = std::function<void(drawing::Sink&)>;

struct Played {
  InkCalls calls;
  drawing::ReorderFigures figures;
};

// The drawing through the calls sink, straight or through the filter; steps of one unit.
Played play(const Drawing& draw, bool reorder, const drawing::ReorderLimits& limits = {},
            double step = 1.0) {
  Played p;
  const drawing::Placement placement = drawing::trueSizePlacement(step, step);
  orvhost::DrawingCalls calls(p.calls, placement, 1.0, nullptr);
  EXPECT_TRUE(calls.begin(0));
  if (reorder) {
    drawing::ReorderSink filter(calls, placement, limits);
    draw(filter);
    p.figures = filter.figures();
  } else {
    draw(calls);
  }
  p.calls.travel *= step;
  p.calls.sort();
  return p;
}

void line(drawing::Sink& s, std::initializer_list<Point2> points) {
  s.polyline(std::vector<Point2>(points));
}

// A drawing of random paths, of the kinds that readers send: short and long paths, paths that
// go on from the last point (exactly, or within a step), paths that land on one step, closed
// rings, dots, three pens and two widths interleaved, pages.
Drawing randomDrawing(std::uint32_t seed) {
  return [seed](drawing::Sink& s) {
    std::mt19937 random(seed);
    auto coordinate = [&] { return std::uniform_real_distribution<double>(0, 400)(random); };
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    Point2 last{};
    bool haveLast = false;
    const int count = 20 + static_cast<int>(random() % 200);
    s.selectPen(1);
    s.penWidth(0);
    for (int i = 0; i < count; ++i) {
      if (chance(6)) s.selectPen(1 + static_cast<int>(random() % 3));
      if (chance(6)) s.penWidth(chance(50) ? 0.0 : 2.5);
      if (chance(3)) {
        s.newPage();
        haveLast = false;
      }
      if (chance(15)) {
        const Point2 p{coordinate(), coordinate()};
        s.dot(p);
        last = p;
        haveLast = true;
        continue;
      }
      std::vector<Point2> points;
      if (haveLast && chance(30)) {
        points.push_back(chance(50) ? last : Point2{last.x + 0.2, last.y - 0.1});
      } else {
        points.push_back({coordinate(), coordinate()});
      }
      const bool tiny = chance(8);
      const int more = 1 + static_cast<int>(random() % 12);
      for (int k = 0; k < more; ++k) {
        const Point2 b = points.back();
        Point2 p = tiny ? Point2{b.x + 0.1, b.y + 0.1}
                        : Point2{b.x + coordinate() / 8 - 25, b.y + coordinate() / 8 - 25};
        if (!(p == b)) points.push_back(p);
      }
      if (chance(15) && points.size() > 2) points.push_back(points.front());
      if (points.size() < 2) continue;
      s.polyline(points);
      last = points.back();
      haveLast = true;
    }
    s.end();
  };
}

void expectSameInk(const Played& straight, const Played& reordered, const std::string& what) {
  EXPECT_EQ(straight.calls.segments.size(), reordered.calls.segments.size()) << what;
  EXPECT_TRUE(straight.calls.segments == reordered.calls.segments) << what << ": other segments";
  EXPECT_TRUE(straight.calls.dots == reordered.calls.dots)
      << what << ": " << straight.calls.dots.size() << " dots straight, "
      << reordered.calls.dots.size() << " reordered";
  EXPECT_EQ(straight.calls.pens.size(), reordered.calls.pens.size()) << what << ": pages";
}

TEST(ReorderCalls, RandomDrawingsKeepTheirInkAndReportTheCallsTravel) {
  drawing::ReorderLimits tiny;
  tiny.windowPaths = 5;
  tiny.windowPoints = 16;
  struct Limits {
    const char* name;
    drawing::ReorderLimits limits;
    double step;
  };
  const Limits rows[] = {{"whole pages", {}, 1.0},
                         {"whole pages, steps of 3.4 units", {}, 3.4},
                         {"windows of 5 paths or 16 points", tiny, 1.0}};
  for (const Limits& row : rows) {
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
      const std::string what = std::string(row.name) + ", seed " + std::to_string(seed);
      const Drawing draw = randomDrawing(seed);
      const Played straight = play(draw, false, {}, row.step);
      const Played reordered = play(draw, true, row.limits, row.step);
      expectSameInk(straight, reordered, what);
      const drawing::ReorderFigures& f = reordered.figures;
      EXPECT_NEAR(f.before.penUp, straight.calls.travel, 1e-6) << what;
      EXPECT_NEAR(f.after.penUp, reordered.calls.travel, 1e-6) << what;
      EXPECT_EQ(f.before.lifts, straight.calls.penDowns) << what;
      EXPECT_EQ(f.after.lifts, reordered.calls.penDowns) << what;
      EXPECT_EQ(f.after.lifts, reordered.calls.penUps) << what;
      if (row.limits.windowPaths == drawing::kWindowPaths) {
        EXPECT_EQ(f.windowedPages, 0u) << what;
        // Each pen once a page: pen changes never grow.
        for (std::size_t page = 0; page < reordered.calls.pens.size(); ++page) {
          std::vector<int> pens = reordered.calls.pens[page];
          std::sort(pens.begin(), pens.end());
          EXPECT_TRUE(std::adjacent_find(pens.begin(), pens.end()) == pens.end())
              << what << ": a pen twice on page " << page + 1;
          EXPECT_LE(reordered.calls.pens[page].size(), straight.calls.pens[page].size()) << what;
        }
      } else if (straight.calls.segments.size() > 40) {
        EXPECT_GT(f.windows, f.before.penChanges > 0 ? 1u : 0u) << what;
      }
    }
  }
}

struct Case {
  const char* name;
  Drawing draw;
  double travel;          // after, in steps
  std::uint64_t lifts;    // after
  std::vector<int> pens;  // selected on the first page
};

TEST(ReorderCalls, SmallDrawings) {
  const Case cases[] = {
      {"segments along a line, given out of order, drawn from the origin outwards",
       [](drawing::Sink& s) {
         line(s, {{30, 0}, {35, 0}});
         line(s, {{10, 0}, {15, 0}});
         line(s, {{25, 0}, {20, 0}});
         s.end();
       },
       20,
       3,
       {1}},
      {"paths whose ends meet are one stroke, the second turned round",
       [](drawing::Sink& s) {
         line(s, {{100, 0}, {50, 0}});
         line(s, {{0, 0}, {50, 0}});
         s.end();
       },
       0,
       1,
       {1}},
      {"ends a step apart are not joined, but drawn one after the other",
       [](drawing::Sink& s) {
         line(s, {{0, 0}, {50, 0}});
         line(s, {{200, 0}, {300, 0}});
         line(s, {{51, 0}, {100, 0}});
         s.end();
       },
       101,
       3,
       {1}},
      {"a closed path is entered at its vertex nearest the pen",
       [](drawing::Sink& s) {
         line(s, {{200, 200}, {300, 200}, {300, 300}, {200, 300}, {200, 200}});
         line(s, {{0, 0}, {100, 100}});
         s.end();
       },
       100 * std::sqrt(2.0),
       2,
       {1}},
      {"a ring of separate lines is joined and entered anywhere",
       [](drawing::Sink& s) {
         line(s, {{0, 50}, {50, 50}});
         line(s, {{50, 50}, {50, 0}});
         line(s, {{0, 0}, {0, 50}});
         line(s, {{50, 0}, {0, 0}});
         s.end();
       },
       0,
       1,
       {1}},
      {"pens in the order of first use, each once",
       [](drawing::Sink& s) {
         s.selectPen(2);
         line(s, {{0, 0}, {10, 0}});
         s.selectPen(1);
         line(s, {{20, 0}, {30, 0}});
         s.selectPen(2);
         line(s, {{40, 0}, {50, 0}});
         s.end();
       },
       30 + 20,
       3,
       {2, 1}},
      {"dots stay dots, nearest first",
       [](drawing::Sink& s) {
         s.dot({30, 0});
         s.dot({10, 0});
         s.dot({20, 0});
         s.end();
       },
       30,
       3,
       {1}},
  };
  for (const Case& c : cases) {
    const Played straight = play(c.draw, false);
    const Played reordered = play(c.draw, true);
    expectSameInk(straight, reordered, c.name);
    EXPECT_NEAR(reordered.calls.travel, c.travel, 1e-9) << c.name;
    EXPECT_EQ(reordered.calls.penDowns, c.lifts) << c.name;
    EXPECT_TRUE(reordered.calls.pens.at(0) == c.pens) << c.name;
  }
}

TEST(ReorderCalls, PagesKeepTheirOrderAndEachStartsAtTheOrigin) {
  const Played p = play(
      [](drawing::Sink& s) {
        line(s, {{100, 0}, {110, 0}});
        s.newPage();
        s.dot({0, 30});
        s.end();
      },
      true);
  ASSERT_EQ(p.calls.pens.size(), 2u);
  ASSERT_EQ(p.calls.dots.size(), 1u);
  EXPECT_EQ(std::get<0>(p.calls.dots[0]), 2);  // the dot on page 2
  EXPECT_NEAR(p.figures.after.penUp, 130, 1e-9);
}

TEST(ReorderCalls, SummaryText) {
  drawing::ReorderFigures f;
  f.before.penUp = 12.34 * 40000;  // 12.34 m in plotter units
  f.after.penUp = 2.1 * 40000;
  f.before.lifts = 4210;
  f.after.lifts = 3980;
  EXPECT_EQ(drawing::reorderText(f), "pen-up travel 12.3 m -> 2.1 m, 4,210 -> 3,980 lifts");
  f.after.penUp = 0.5 * 40000;
  f.windowedPages = 2;
  EXPECT_EQ(drawing::reorderText(f),
            "pen-up travel 12.3 m -> 0.50 m, 4,210 -> 3,980 lifts, in windows of 262,144 paths "
            "or 1,048,576 points on 2 pages");
}

}  // namespace
