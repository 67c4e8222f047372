// Vector commands: PA, PR, PU, PD with lists, PE, the arcs, the circle, curves and ticks; and
// dots for pen-downs without motion.
#include <gtest/gtest.h>

#include <string>

#include "recording_sink.h"

namespace {

using hpgl_test::Case;
using hpgl_test::encodePe;
using hpgl_test::expectCases;
using hpgl_test::listed;
using Lines = std::vector<std::string>;

// A dot stands for a pen-down that draws nothing: PD;PU on the spot, or a vector of length zero.
// Once a line is under way, repeated points are merged into it, so 10,0 twice appears once and
// gives no dot.
TEST(VectorCommands, PlotAbsoluteAndRelative) {
  expectCases({
      {"a list of points", "IN;PA0,0;PD10,0,10,10,0,10;PU;", {"line 0,0 10,0 10,10 0,10"}},
      {"relative", "IN;PU100,100;PR;PD10,0,0,10;", {"line 100,100 110,100 110,110"}},
      {"pen-up list moves", "IN;PU10,10,20,20;PD30,20;", {"line 20,20 30,20"}},
      {"PA and PR switch the mode for PU and PD",
       "IN;PR;PU100,0;PA;PD200,0;",
       {"line 100,0 200,0"}},
      {"PD without numbers, then a move", "IN;PU5,5;PD;PA15,5;", {"line 5,5 15,5"}},
      {"a pen-down without motion is a dot", "IN;PU50,60;PD;PU;", {"dot 50,60"}},
      {"a zero-length vector is a dot", "IN;PU50,60;PD50,60;PU;", {"dot 50,60"}},
      {"stipple: dots in a row", "IN;PU1,1;PD;PU2,2;PD;PU;", {"dot 1,1", "dot 2,2"}},
      {"repeated points are not dots within a line",
       "IN;PD10,0,10,0,20,0;",
       {"line 0,0 10,0 20,0"}},
      {"decimal coordinates", "IN;PU0.5,0.25;PD10.75,0.25;", {"line 0.5,0.25 10.75,0.25"}},
  });
}

// A path of 3001 points is handed on in three polylines, each starting at the point where the one
// before ended, so that the line has no gaps.
TEST(VectorCommands, ALongPathComesInConnectedPieces) {
  std::string input = "IN;PU0,0;PD";
  const int n = 3000;
  for (int i = 1; i <= n; ++i) input += std::to_string(i) + "," + std::to_string(i % 2) + ",";
  input += ";";
  const hpgl_test::Played p = hpgl_test::play(input);
  const Lines lines = hpgl_test::drawing(p.lines);
  ASSERT_EQ(lines.size(), 4u) << listed(lines);  // three pieces and the end
  std::size_t points = 0;
  std::string lastEnd = "0,0";
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string& l = lines[i];
    // Skips the five characters of "line " and compares the first point with the last end. The
    // added blank keeps 10,1 from matching the start of 10,12.
    EXPECT_EQ(l.substr(5, lastEnd.size() + 1), lastEnd + " ") << "piece " << i;
    lastEnd = l.substr(l.rfind(' ') + 1);
    // Each point is written after one blank, so counting blanks counts points.
    points += static_cast<std::size_t>(std::count(l.begin(), l.end(), ' '));
  }
  EXPECT_EQ(lastEnd, "3000,0");
  // 3000 targets and the start make 3001, and the two joints are counted again: 3003.
  EXPECT_EQ(points, n + 1 + 2u);  // every point once, the joints twice
}

// The pen-up and absolute flags hold for the next pair alone; later pairs are relative and
// pen-down again. With 2 fractional bits values are divided by 4, so 400 gives 100 and the step
// 2,1 gives 0.5,0.25. With -3 they are multiplied by 8, so 1,2 gives 8,16. The bytes BC and BD are
// < and = with the top bit set.
TEST(VectorCommands, EncodedPolylines) {
  const std::string up = "<";
  const std::string abs = "=";
  // x goes before y, both in the same base: a pair in base 64 after the 7 flag would not be read
  // as intended.
  auto pair = [](long long x, long long y, bool b32 = false) {
    return encodePe(x, b32) + encodePe(y, b32);
  };
  expectCases({
      {"absolute pen-up, then relative pen-down",
       "IN;PE" + up + abs + pair(100, 100) + pair(50, 0) + pair(0, -20) + ";",
       {"line 100,100 150,100 150,80"}},
      {"seven-bit mode",
       "IN;PE7" + up + abs + pair(100, 100, true) + pair(-40, 0, true) + ";",
       {"line 100,100 60,100"}},
      {"fractional bits",
       "IN;PE>" + encodePe(2) + up + abs + pair(400, 400) + pair(2, 1) + ";",
       {"line 100,100 100.5,100.25"}},
      {"negative fractional bits scale up",
       "IN;PE>" + encodePe(-3) + pair(1, 2) + ";",
       {"line 0,0 8,16"}},
      {"pen-up inside",
       "IN;PE" + pair(10, 0) + up + pair(10, 0) + pair(10, 0) + ";",
       {"line 0,0 10,0", "line 20,0 30,0"}},
      {"large values", "IN;PE" + pair(11000, 8000) + ";", {"line 0,0 11000,8000"}},
      {"the eighth bit of flags is ignored",
       "IN;PE\xBC\xBD" + pair(5, 5) + pair(1, 0) + ";",
       {"line 5,5 6,5"}},
      {"blanks and control bytes are ignored",
       "IN;PE " + pair(10, 0) + "\r\n" + pair(0, 10) + ";",
       {"line 0,0 10,0 10,10"}},
      {"in user units", "IN;IP0,0,100,100;SC0,10,0,10;PE" + pair(1, 1) + ";", {"line 0,0 10,10"}},
      {"pen-down afterwards when the last move was down",
       "IN;PE" + pair(10, 0) + ";PA20,0;",
       {"line 0,0 10,0 20,0"}},
      {"pen-up afterwards when the last move was up",
       "IN;PE" + up + pair(10, 0) + ";PA20,0;PD30,0;",
       {"line 20,0 30,0"}},
  });
}

// Compares the full list of calls, since drawn() would drop the pen and width lines. They must
// come before the line they apply to. The width of 14 units is 0.35 mm at 40 units per mm.
TEST(VectorCommands, EncodedPenSelect) {
  const hpgl_test::Played p =
      hpgl_test::play("IN;PE:" + encodePe(3) + encodePe(10) + encodePe(0) + ";");
  const Lines expected = {"pen 3", "width 14", "line 0,0 10,0", "end"};
  EXPECT_EQ(p.lines, expected) << listed(p.lines);
}

// The expected points can be worked out by hand. The clockwise AA about 0,200 has its middle point
// at y = 200 - 70.71 = 129.29. Under CT1 the 15 is a deviation: at radius 50 a chord may span 2 *
// acos(1 - 15/50), about 91 degrees, so four chords make the circle. The ellipse has 100 units per
// x and 50 per y, so radius 5 becomes 500 and 250. BZ takes seven equal steps of t: 100 * (3t² -
// 2t³) at t = 1/7 is 5.54. The ticks are 0.5 % of 8400 = 42 and 1 % of 11880 = 118.8.
TEST(VectorCommands, ArcsAndCircles) {
  expectCases({
      {"AA counterclockwise", "IN;PU100,0;PD;AA0,0,90,45;", {"line 100,0 70.71,70.71 0,100"}},
      {"AA clockwise", "IN;PU100,200;PD;AA0,200,-90,45;", {"line 100,200 70.71,129.29 0,100"}},
      {"AA with the pen up only moves", "IN;PU100,0;AA0,0,90,45;PD0,200;", {"line 0,100 0,200"}},
      {"AR: the centre relative",
       "IN;PU100,100;PD;AR-100,0,90,45;",
       {"line 100,100 70.71,170.71 0,200"}},
      {"AT through three points", "IN;PU0,0;PD;AT50,50,100,0,90;", {"line 0,0 50,50 100,0"}},
      {"RT relative", "IN;PU100,100;PD;RT50,50,100,0,90;", {"line 100,100 150,150 200,100"}},
      {"AT on one line is a line", "IN;PU0,0;PD;AT50,0,100,0;", {"line 0,0 100,0"}},
      {"AT back to the start is a circle",
       "IN;PU0,100;PD;AT100,100,0,100,90;",
       {"line 0,100 50,50 100,100 50,150 0,100"}},
      {"CI around the pen, which stays at the centre",
       "IN;PU100,100;CI50,90;PD110,100;",
       {"line 150,100 100,150 50,100 100,50 150,100", "line 100,100 110,100"}},
      {"CI with a negative radius starts at 180 degrees",
       "IN;PU100,100;CI-50,90;",
       {"line 50,100 100,50 150,100 100,150 50,100"}},
      {"CT1: chords by deviation",
       "IN;CT1;PU100,100;CI50,15;",
       {"line 150,100 100,150 50,100 100,50 150,100"}},
      {"CI radius 0 is a dot", "IN;PU5,5;CI0;", {"dot 5,5"}},
      {"a circle in unequal user units is an ellipse",
       "IN;IP0,0,2000,1000;SC0,20,0,20;PU10,10;CI5,90;",
       {"line 1500,500 1000,750 500,500 1000,250 1500,500"}},
      {"BZ: a curve to its end point",
       "IN;PU0,0;PD;BZ0,0,100,0,100,0;",
       {"line 0,0 5.54,0 19.83,0 39.36,0 60.64,0 80.17,0 94.46,0 100,0"}},
      {"XT: a tick across the x axis", "IN;PU100,100;XT;", {"line 100,58 100,100 100,142"}},
      {"YT with TL", "IN;TL1,0;PU100,100;YT;", {"line 100,100 218.8,100"}},
  });
}

// A chord angle of 0.0001 degrees would ask for 3.6 million chords. With 720 the circle has 721
// points, its first one repeated at the end, and one blank stands before each.
TEST(VectorCommands, ChordsAreBounded) {
  const hpgl_test::Played p = hpgl_test::play("IN;PU5000,4000;CI1000,0.0001;");
  const Lines lines = hpgl_test::drawing(p.lines);
  ASSERT_EQ(lines.size(), 2u) << listed(lines);
  EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ' '), 721) << "720 chords at most";
}

// Whole groups are kept and the remainder is dropped: PD draws to 10,0 and loses the lone 20. BZ
// needs six numbers for a curve, so three of them draw nothing. The offsets 3 and 13 point at the
// commands, not at the number that lacks its partner.
TEST(VectorCommands, IncompleteGroupsAreWarnedAbout) {
  const hpgl_test::Played p = hpgl_test::play("IN;PD10,0,20;BZ1,2,3;");
  EXPECT_EQ(hpgl_test::drawing(p.lines), (Lines{"line 0,0 10,0", "end"})) << listed(p.lines);
  EXPECT_EQ(hpgl_test::warnings(p.lines),
            (Lines{"warning @3: PD: a coordinate without its pair, dropped",
                   "warning @13: BZ: a curve without all its points, dropped"}));
}

}  // namespace
