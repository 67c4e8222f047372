// The reader's geometry: clipping, the frame's conversions, the dasher at its edges, hatch
// fills and arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "arc_path.h"
#include "clip.h"
#include "line_pattern.h"
#include "palette.h"
#include "plot_frame.h"
#include "polygon_fill.h"
#include "recording_sink.h"

namespace {

using hpgl::Point2;
using hpgl::Rect;
using hpgl_test::formatPoint;

// In the diagonal case the segment's bounding box overlaps the rectangle, yet it passes the
// corner: at x = 100 it is still at about y = -3.3. Looking at each axis by itself would not
// reject it.
TEST(Clip, SegmentsAgainstARectangle) {
  struct Case {
    const char* name;
    Point2 a, b;
    bool visible;
    std::string clipped;
    bool cutStart, cutEnd;
  };
  const Rect r{0, 0, 100, 50};
  const Case cases[] = {
      {"inside", {10, 10}, {20, 20}, true, "10,10 20,20", false, false},
      {"on the edge", {0, 0}, {100, 0}, true, "0,0 100,0", false, false},
      {"leaving", {50, 25}, {150, 25}, true, "50,25 100,25", false, true},
      {"entering", {-50, 25}, {50, 25}, true, "0,25 50,25", true, false},
      {"through", {-50, -25}, {150, 75}, true, "0,0 100,50", true, true},
      {"outside, parallel", {-10, 60}, {200, 60}, false, "", false, false},
      {"outside, diagonal", {90, -20}, {120, 30}, false, "", false, false},
      {"a point inside", {5, 5}, {5, 5}, true, "5,5 5,5", false, false},
      {"a point outside", {500, 5}, {500, 5}, false, "", false, false},
  };
  for (const Case& c : cases) {
    // The clipper moves the end points in place, so it works on copies and the table keeps its
    // values.
    Point2 a = c.a;
    Point2 b = c.b;
    bool cutStart = false;
    bool cutEnd = false;
    const bool visible = hpgl::clipSegment(a, b, r, cutStart, cutEnd);
    EXPECT_EQ(visible, c.visible) << c.name;
    if (!visible) continue;
    EXPECT_EQ(formatPoint(a) + " " + formatPoint(b), c.clipped) << c.name;
    EXPECT_EQ(cutStart, c.cutStart) << c.name;
    EXPECT_EQ(cutEnd, c.cutEnd) << c.name;
  }
  // Minimum and maximum are swapped here, which makes the rectangle empty rather than one to be
  // put in order.
  Point2 a{1, 1};
  Point2 b{2, 2};
  bool s = false;
  bool e = false;
  EXPECT_FALSE(hpgl::clipSegment(a, b, Rect{10, 10, 0, 0}, s, e)) << "an empty rectangle";
}

// A quarter turn swaps the page's width and height as the plotter sees them, while sheet
// coordinates stay within 1000 x 600. The point 599,1 is close to the edge of the turned page,
// whose x ends at 600, and still lies within the unturned one.
TEST(PlotFrame, SheetConversionsRoundTripInEveryRotation) {
  for (int rotation : {0, 90, 180, 270}) {
    hpgl::PlotFrame frame;
    frame.reset(1000, 600);
    frame.setRotation(rotation, {});
    const bool turned = rotation == 90 || rotation == 270;
    EXPECT_EQ(frame.pageWidth(), turned ? 600 : 1000) << rotation;
    // The page's corners in plotter units land on the sheet's corners.
    const Rect hard = frame.hardClip();
    EXPECT_EQ(formatPoint({hard.xMin, hard.yMin}) + " " + formatPoint({hard.xMax, hard.yMax}),
              turned ? "0,0 600,1000" : "0,0 1000,600")
        << rotation;
    for (Point2 p : {Point2{0, 0}, Point2{10, 20}, Point2{599, 1}}) {
      EXPECT_EQ(formatPoint(frame.fromSheet(frame.toSheet(p))), formatPoint(p)) << rotation;
      const Point2 s = frame.toSheet(p);
      EXPECT_TRUE(s.x >= 0 && s.x <= 1000 && s.y >= 0 && s.y <= 600)
          << rotation << " " << formatPoint(s);
    }
  }
}

// The window is set before the turn and read after it. At 90 degrees a plotter point x,y is at
// 1000-y, x on the sheet, so the window has to be converted back through that to cover the same
// paper.
TEST(PlotFrame, TheWindowStaysOnTheSheetThroughARotation) {
  hpgl::PlotFrame frame;
  frame.reset(1000, 600);
  frame.setWindow({100, 100, 200, 300});
  frame.setRotation(90, {});
  const Rect w = frame.clip();
  // Sheet (100..200, 100..300) is x 100..300, y 800..900 in the turned system.
  EXPECT_EQ(formatPoint({w.xMin, w.yMin}) + " " + formatPoint({w.xMax, w.yMax}), "100,800 300,900");
}

// Collects the pieces and dots of the dasher.
class Pieces final : public hpgl::DashEmitter {
 public:
  // A plus marks a piece that carries on the dash before it across a vertex, so a receiver can
  // join the two into one stroke.
  void piece(Point2 from, Point2 to, bool continues) override {
    log.push_back((continues ? "+" : "") + formatPoint(from) + "-" + formatPoint(to));
  }
  void patternDot(Point2 at) override { log.push_back("." + formatPoint(at)); }
  std::vector<std::string> log;
};

// With a length of 100, pattern 2 is a dash of 50 and a gap of 50. The phase runs on over
// vertices: after a vector ending at 50 the next one begins with the gap, and its dash runs from
// 100 to 150. In adaptive mode the pattern is fitted to each vector instead, so a vector of 30
// gets a dash of 15.
TEST(Dasher, PatternsAtTheEdgesOfVectors) {
  hpgl::LinePatternTable table;
  struct Case {
    const char* name;
    int type;
    bool adaptive;
    std::vector<Point2> path;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"a vector exactly one pattern long", 2, false, {{0, 0}, {100, 0}}, {"0,0-50,0"}},
      {"a vector ending at a dash's end, then one more",
       2,
       false,
       {{0, 0}, {50, 0}, {150, 0}},
       {"0,0-50,0", "100,0-150,0"}},
      {"a dash through two vertices",
       3,
       false,
       {{0, 0}, {10, 0}, {20, 0}, {30, 0}},
       {"0,0-10,0", "+10,0-20,0", "+20,0-30,0"}},
      {"a dot pattern's dot at a vertex only once",
       1,
       false,
       {{0, 0}, {100, 0}, {200, 0}},
       {".0,0", ".100,0"}},  // the dot due at the very end waits for a next vector
      {"adaptive: one pattern per short vector", 2, true, {{0, 0}, {30, 0}}, {"0,0-15,0"}},
      {"adaptive: restarts at every vertex",
       2,
       true,
       {{0, 0}, {100, 0}, {100, 100}},
       {"0,0-50,0", "100,0-100,50"}},
      {"a zero-length vector gives nothing", 2, false, {{0, 0}, {0, 0}}, {}},
  };
  for (const Case& c : cases) {
    hpgl::Dasher dasher;
    dasher.setPattern(table.pattern(c.type), 100.0, c.adaptive);
    Pieces out;
    for (std::size_t i = 1; i < c.path.size(); ++i) {
      // The flag is true for a path's first vector and starts the pattern afresh; the later ones
      // take up the phase left by the vector before.
      dasher.vector(c.path[i - 1], c.path[i], i == 1, out);
    }
    EXPECT_EQ(out.log, c.log) << c.name;
  }
}

// At this length the vector would hold 1e12 patterns. The bounds allow for about 1024 repeats of
// four pieces each, so the output stays small however short the pattern is.
TEST(Dasher, ALongVectorHasABoundedNumberOfPatterns) {
  hpgl::LinePatternTable table;
  hpgl::Dasher dasher;
  dasher.setPattern(table.pattern(8), 0.001, false);
  Pieces out;
  dasher.vector({0, 0}, {1e9, 0}, true, out);
  EXPECT_LE(out.log.size(), 4u * 1024u + 1u);
  EXPECT_GE(out.log.size(), 4u * 1023u);
}

// Parts are stored as shares of their sum: 1 and 3 become 0.25 and 0.75. Negative parts, a sum of
// zero, a type out of range and an empty list are refused.
TEST(LinePatternTable, DefinitionsAreChecked) {
  hpgl::LinePatternTable table;
  const double good[] = {1, 3};
  const double negative[] = {1, -1};
  const double zero[] = {0, 0};
  EXPECT_TRUE(table.define(2, good, 2));
  EXPECT_EQ(table.pattern(2).parts[0], 0.25);
  EXPECT_FALSE(table.define(2, negative, 2));
  EXPECT_FALSE(table.define(2, zero, 2));
  EXPECT_FALSE(table.define(9, good, 2));
  EXPECT_FALSE(table.define(1, good, 0));
  EXPECT_EQ(table.pattern(2).parts[0], 0.25) << "refused definitions change nothing";
}

class Spans final : public hpgl::SpanEmitter {
 public:
  void span(Point2 from, Point2 to) override {
    log.push_back(formatPoint(from) + "-" + formatPoint(to));
  }
  std::vector<std::string> log;
};

// At y = 10 the hatch line runs along the inner floor of the U and still gives two spans, 0 to 10
// and 20 to 30. There is a span along the bottom at y = 0 and none along the top at y = 30, so a
// vertex counts for the edge rising from it and not for the one ending there.
TEST(HatchPolygon, LinesCrossingVerticesAndConcaveShapes) {
  // A "U": the middle line meets two spans; a line through the vertices counts them once.
  const std::vector<Point2> u = {{0, 0},   {30, 0},  {30, 30}, {20, 30},
                                 {20, 10}, {10, 10}, {10, 30}, {0, 30}};
  const std::size_t starts[] = {0};
  hpgl::HatchLines lines;
  lines.spacing = 10;
  Spans out;
  hpgl::hatchPolygon(u, starts, hpgl::FillRule::EVEN_ODD, lines, out);
  EXPECT_EQ(out.log, (std::vector<std::string>{"0,0-30,0", "0,10-10,10", "20,10-30,10",
                                               "0,20-10,20", "20,20-30,20"}));
}

// A two-point outline has no area and a single point has no edge; both must pass through quietly
// under either fill rule.
TEST(HatchPolygon, DegenerateInputsDrawNothing) {
  const std::size_t starts[] = {0};
  hpgl::HatchLines lines;
  Spans out;
  const std::vector<Point2> line = {{0, 0}, {100, 0}};
  hpgl::hatchPolygon(line, starts, hpgl::FillRule::EVEN_ODD, lines, out);
  const std::vector<Point2> one = {{5, 5}};
  hpgl::hatchPolygon(one, starts, hpgl::FillRule::NON_ZERO, lines, out);
  EXPECT_TRUE(out.log.empty());
}

// A full turn at 5 degrees is 72 chords, and a sweep of -90 gives 18 because the sign is ignored.
// The chord angle is held between half a degree and 180, hence 720 and 2 for a full turn, and even
// the smallest sweep gets one chord. The other chord setting has the same limits, also at radius
// 0.
TEST(Arcs, ChordCountsAreBounded) {
  const hpgl::ChordSetting byAngle{false, 5.0};
  EXPECT_EQ(hpgl::chordCount(360, 100, byAngle), 72);
  EXPECT_EQ(hpgl::chordCount(-90, 100, byAngle), 18);
  EXPECT_EQ(hpgl::chordCount(1e9, 100, byAngle), 72) << "more than a full turn is a full turn";
  EXPECT_EQ(hpgl::chordCount(360, 100, {false, 0.0}), 720);
  EXPECT_EQ(hpgl::chordCount(360, 100, {false, 1000.0}), 2);
  EXPECT_EQ(hpgl::chordCount(0.001, 100, byAngle), 1);
  EXPECT_EQ(hpgl::chordCount(360, 1e9, {true, 1e-9}), 720);
  EXPECT_EQ(hpgl::chordCount(360, 0, {true, 1.0}), 2);
}

// The middle point decides which way round the arc goes. From 0,0 to 100,0 over 50,50 it runs
// clockwise, a sweep of -180; under the line, over 50,-50, it is +180 about the same centre.
TEST(Arcs, ThroughThreePoints) {
  Point2 centre;
  double sweep = 0;
  ASSERT_TRUE(hpgl::arcThrough({0, 0}, {50, 50}, {100, 0}, centre, sweep));
  EXPECT_EQ(formatPoint(centre), "50,0");
  EXPECT_NEAR(sweep, -180.0, 1e-9);
  ASSERT_TRUE(hpgl::arcThrough({0, 0}, {50, -50}, {100, 0}, centre, sweep));
  EXPECT_NEAR(sweep, 180.0, 1e-9);
  EXPECT_FALSE(hpgl::arcThrough({0, 0}, {50, 0}, {100, 0}, centre, sweep)) << "on one line";
  EXPECT_FALSE(hpgl::arcThrough({0, 0}, {0, 0}, {100, 0}, centre, sweep)) << "two the same";
}

// Pens beyond the palette wrap onto 1 and up, not onto pen 0: with 8 entries, pens 8 and 15 are
// both (pen - 1) % 7 + 1 = 1. A request for too many pens is cut to the maximum.
TEST(Palette, PensBeyondThePaletteWrap) {
  hpgl::Palette p;
  p.setPenCount(5);  // rounded up to 8
  EXPECT_EQ(p.penCount(), 8);
  EXPECT_EQ(p.entry(7), 7);
  EXPECT_EQ(p.entry(8), 1);
  EXPECT_EQ(p.entry(15), 1);
  p.setPenCount(1 << 20);
  EXPECT_EQ(p.penCount(), hpgl::Palette::kMaxPens);
}

}  // namespace

namespace {

// Near 1e18 neighbouring doubles are 128 apart, so the square's height of 4096 is still exact
// while a step of 1 is lost in rounding. A loop that counted lines in a double would stay on the
// same one for ever.
TEST(HatchPolygon, FarFromTheAnchorTheLinesStayBounded) {
  // So far out that adding one to a line number changes nothing in a double.
  const std::vector<Point2> square = {{0, 1e18}, {10, 1e18}, {10, 1e18 + 4096}, {0, 1e18 + 4096}};
  const std::size_t starts[] = {0};
  hpgl::HatchLines lines;
  lines.spacing = 1;
  Spans out;
  hpgl::hatchPolygon(square, starts, hpgl::FillRule::EVEN_ODD, lines, out);
  EXPECT_LE(out.log.size(), static_cast<std::size_t>(hpgl::kMaxFillLines) + 1);
}

}  // namespace
