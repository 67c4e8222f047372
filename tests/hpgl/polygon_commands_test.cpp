// Polygons and fills: polygon mode, edging and filling, rectangles and wedges, the fill types.
#include <gtest/gtest.h>

#include <string>

#include "recording_sink.h"

namespace {

using hpgl_test::Case;
using hpgl_test::expectCases;
using hpgl_test::listed;
using Lines = std::vector<std::string>;

// IN leaves the pen at 0,0, and PM0 takes the pen position as the polygon's first point. EP closes
// each subpolygon back to its first point, so 0,0 100,0 100,100 comes out with a fourth point,
// 0,0. The wedge EW100,0,90,45 has radius 100 and two 45 degree chords: its middle point is 100 *
// cos 45 = 70.71 in x and y, and both ends join the centre.
TEST(PolygonCommands, EdgesOfPolygonsRectanglesAndWedges) {
  expectCases({
      {"EP with the closing edge",
       "IN;PU0,0;PM0;PD100,0,100,100;PM2;EP;",
       {"line 0,0 100,0 100,100 0,0"}},
      {"EP leaves out pen-up edges",
       "IN;PU0,0;PM0;PD100,0;PU100,100;PD0,100;PM2;EP;",
       {"line 0,0 100,0", "line 100,100 0,100 0,0"}},
      {"subpolygons after PM1",
       "IN;PU0,0;PM0;PD10,0,10,10;PM1;PU50,50;PD60,50,60,60;PM2;EP;",
       {"line 0,0 10,0 10,10 0,0", "line 50,50 60,50 60,60 50,50"}},
      {"after PM1 the first point is no edge, up or down",
       "IN;PU0,0;PM0;PD10,0,10,10;PM1;PD50,50,60,50,60,60;PM2;EP;",
       {"line 0,0 10,0 10,10 0,0", "line 50,50 60,50 60,60 50,50"}},
      {"nothing drawn inside polygon mode", "IN;PU0,0;PM0;PD100,0,100,100;PM2;", {}},
      {"PM2 leaves the pen at the polygon's first point",
       "IN;PU0,0;PM0;PD100,0,100,100;PM2;PD0,50;",
       {"line 0,0 0,50"}},
      {"the buffer stays for a second EP",
       "IN;PM0;PD10,0,0,10;PM2;EP;EP;",
       {"line 0,0 10,0 0,10 0,0", "line 0,0 10,0 0,10 0,0"}},
      {"a circle in polygon mode is a subpolygon",
       "IN;PU100,100;PM0;CI50,90;PM2;EP;",
       {"line 150,100 100,150 50,100 100,50 150,100"}},
      {"ER", "IN;PU10,10;ER100,50;", {"line 10,10 110,10 110,60 10,60 10,10"}},
      {"EA", "IN;PU10,10;EA100,50;", {"line 10,10 100,10 100,50 10,50 10,10"}},
      {"ER keeps the pen where it was",
       "IN;PU10,10;ER100,50;PD20,10;",
       {"line 10,10 110,10 110,60 10,60 10,10", "line 10,10 20,10"}},
      {"EW", "IN;PU0,0;EW100,0,90,45;", {"line 0,0 100,0 70.71,70.71 0,100 0,0"}},
      {"EW of a full turn is a circle",
       "IN;PU200,200;EW100,0,360,90;",
       {"line 300,200 200,300 100,200 200,100 300,200"}},
      {"edges are line-typed, afresh",
       "IN;LT2,1,1;PU0,0;ER40,40;",
       {"line 0,0 20,0", "line 40,0 40,20", "line 40,40 20,40", "line 0,40 0,20"}},
  });
}

// PW1 is 1 mm, 40 plotter units, so strokes lie 40 apart and the first runs half a width inside
// the edge: a height of 200 gives y = 20, 60, 100, 140, 180. PW2 fills a height of 80 with one
// stroke at y = 40. In the triangle the slanted edge is x = 80 - y, which ends the strokes at x =
// 60 and x = 20.
TEST(PolygonCommands, SolidFillIsStrokesAtThePenWidth) {
  expectCases({
      {"RA, back and forth",
       "IN;PW1;PU0,0;RA400,200;",
       {"line 0,20 400,20", "line 400,60 0,60", "line 0,100 400,100", "line 400,140 0,140",
        "line 0,180 400,180"}},
      {"FT2 one way",
       "IN;FT2;PW1;PU0,0;RR400,120;",
       {"line 0,20 400,20", "line 0,60 400,60", "line 0,100 400,100"}},
      {"RA keeps the pen where it was",
       "IN;PW2;PU0,0;RA400,80;PD10,0;",
       {"line 0,40 400,40", "line 0,0 10,0"}},
      {"FP fills the polygon buffer",
       "IN;PW1;PU0,0;PM0;PD80,0,0,80;PM2;FP;",
       {"line 0,20 60,20", "line 20,60 0,60"}},
  });
}

// Hatch lines lie at whole multiples of the spacing from the anchor: with AC0,50 and spacing 100
// they fall at y = 50 and 150. A line on the edge where the scan starts is drawn, one on the far
// edge is not, so at 90 degrees x = 400 appears and x = 0 does not. Directions alternate, which
// fixes the order of the points in the expected lines.
TEST(PolygonCommands, Hatching) {
  expectCases({
      {"FT3 through the anchor",
       "IN;FT3,100,0;PU0,0;RA400,250;",
       {"line 0,0 400,0", "line 400,100 0,100", "line 0,200 400,200"}},
      {"FT3 at 90 degrees",
       "IN;FT3,100,90;PU0,0;RA400,250;",
       {"line 400,0 400,250", "line 300,250 300,0", "line 200,0 200,250", "line 100,250 100,0"}},
      {"FT4 cross-hatch",
       "IN;FT4,100,0;PU0,0;RA200,150;",
       {"line 0,0 200,0", "line 200,100 0,100", "line 200,0 200,150", "line 100,150 100,0"}},
      {"AC moves the anchor",
       "IN;FT3,100,0;AC0,50;PU0,0;RA400,200;",
       {"line 0,50 400,50", "line 400,150 0,150"}},
      {"a triangle",
       "IN;FT3,100;PU0,0;PM0;PD400,0,0,400;PM2;FP;",
       {"line 0,0 400,0", "line 300,100 0,100", "line 0,200 200,200", "line 100,300 0,300"}},
      {"spacing in user units",
       "IN;IP0,0,1000,1000;SC0,10,0,10;FT3,2;PU0,0;RA5,5;",
       {"line 0,0 500,0", "line 500,200 0,200", "line 0,400 500,400"}},
  });
}

// The hatch line at y = 50 crosses the edges at x = 0, 25, 75 and 100. Between 25 and 75 it is
// inside both squares: a count of two is even, so FP0 leaves a gap, while for FP1 the winding
// number 2 is not zero and the stroke runs through.
TEST(PolygonCommands, FillRules) {
  // Both squares are listed counterclockwise. Reversing one would bring the winding number in the
  // middle to 0, and FP1 would then leave the gap too.
  const std::string squares =
      "IN;FT3,50;PU0,0;PM0;PD100,0,100,100,0,100,0,0;PM1;PU25,25;PD75,25,75,75,25,75,25,25;PM2;";
  expectCases({
      {"even-odd leaves the inner square out",
       squares + "FP0;",
       {"line 0,0 100,0", "line 100,50 75,50", "line 25,50 0,50"}},
      {"non-zero fills it (both turn the same way)",
       squares + "FP1;",
       {"line 0,0 100,0", "line 100,50 0,50"}},
  });
}

// A height of 8400 at spacing 0.001 asks for about 8.4 million lines. The limit of 40001 is 40000
// strokes plus the "end" line, which drawing() keeps. The lower bound shows that the fill is
// thinned out, not dropped.
TEST(PolygonCommands, FillsAreBounded) {
  const hpgl_test::Played p = hpgl_test::play("IN;FT3,0.001;PU0,0;RA11880,8400;");
  const Lines lines = hpgl_test::drawing(p.lines);
  EXPECT_LE(lines.size(), 40001u);
  EXPECT_GT(lines.size(), 1000u);
  const Lines w = hpgl_test::warnings(p.lines);
  ASSERT_EQ(w.size(), 1u) << listed(w);
  // rfind with position 0 tests for a prefix, so the spacing at the end of the message is left
  // open. Offset 19 is the zero-based place of the R in RA.
  EXPECT_EQ(w[0].rfind("warning @19: RA: fill too fine for its size; lines spread to", 0), 0u)
      << w[0];
}

// One PD carries 70000 points, more than the polygon buffer takes. Comparing the whole list of
// warnings proves that the overflow is reported once, at the PD, and not again for every dropped
// point.
TEST(PolygonCommands, PolygonBufferIsBounded) {
  std::string input = "IN;PM0;PD";
  for (int i = 0; i < 70000; ++i)
    input += std::to_string(i % 100) + "," + std::to_string(i % 7) + ",";
  input += ";PM2;";
  const hpgl_test::Played p = hpgl_test::play(input);
  EXPECT_EQ(hpgl_test::warnings(p.lines),
            Lines{"warning @7: PD: polygon buffer full; the rest of the polygon dropped"});
}

// The offsets 7 and 15 are those of the R in RA and the E in EW. The exact list also shows that
// PM2 still closes polygon mode without a warning of its own.
TEST(PolygonCommands, RectanglesAndWedgesInsidePolygonModeAreRefused) {
  const hpgl_test::Played p = hpgl_test::play("IN;PM0;RA10,10;EW5,0,90;PM2;");
  EXPECT_EQ(hpgl_test::warnings(p.lines), (Lines{"warning @7: RA: inside polygon mode; ignored",
                                                 "warning @15: EW: inside polygon mode; ignored"}));
}

}  // namespace
