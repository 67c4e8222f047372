// Configuration and status commands: P1/P2, scaling, window, rotation, plot size, pages, and
// the resets IN and DF. The sheet is A4 landscape, 11880 x 8400 plotter units.
#include <gtest/gtest.h>

#include "recording_sink.h"

namespace {

using hpgl_test::Case;
using hpgl_test::drawn;
using hpgl_test::expectCases;
using hpgl_test::formatPoint;
using hpgl_test::listed;
using Lines = std::vector<std::string>;

// Scaling maps user units onto the box between P1 and P2. In the anisotropic case that box is 1000
// x 2000 for 10 x 10 user units, so a unit is 100 wide and 200 high and 1,1 lands on 100,200. The
// isotropic cases take the smaller unit, 100 rather than 200, for both axes; the 1000 left over in
// x is split into 500 on each side unless the last two numbers put it elsewhere. In the point
// factor case, 5,5 sits on P1 and a unit is 2 by 4, so 10,10 is 100+5*2, 100+5*4.
TEST(ConfigCommands, ScalingPointsAndUserUnits) {
  const std::vector<Case> cases = {
      {"plotter units without scaling", "IN;PU100,200;PD300,200;", {"line 100,200 300,200"}},
      {"anisotropic scale",
       "IN;IP0,0,1000,2000;SC0,10,0,10;PU1,1;PD2,2;",
       {"line 100,200 200,400"}},
      {"IP with two numbers moves P2 along",
       "IN;IP1000,1000,2000,3000;IP0,0;SC0,10,0,10;PU10,10;PD0,0;",
       {"line 1000,2000 0,0"}},
      {"IR in percent of the page",
       "IN;IR0,0,50,50;SC0,100,0,100;PU100,100;PD0,0;",
       {"line 5940,4200 0,0"}},
      {"isotropic, centred",
       "IN;IP0,0,2000,1000;SC0,10,0,10,1;PU0,0;PD10,10;",
       {"line 500,0 1500,1000"}},
      {"isotropic, at the left",
       "IN;IP0,0,2000,1000;SC0,10,0,10,1,0,0;PU0,0;PD10,10;",
       {"line 0,0 1000,1000"}},
      {"point factor", "IN;IP100,100,200,200;SC5,2,5,4,2;PU5,5;PD10,10;", {"line 100,100 110,120"}},
      {"scaling off again", "IN;IP0,0,10,10;SC0,1,0,1;SC;PU0,0;PD100,100;", {"line 0,0 100,100"}},
      {"the scale follows P1/P2 changed after it",
       "IN;SC0,10,0,10;IP0,0,100,100;PU0,0;PD10,10;",
       {"line 0,0 100,100"}},
      {"mirrored user units",
       "IN;IP0,1000,1000,0;SC0,10,0,10;PU0,0;PD10,1;",
       {"line 0,1000 1000,900"}},
      {"a degenerate scale is refused", "IN;SC0,0,0,10;PU5,5;PD10,10;", {"line 5,5 10,10"}},
      {"P1 = P2 is widened by a unit",
       "IN;IP100,100,100,100;SC0,1,0,1;PU0,0;PD1,1;",
       {"line 100,100 101,101"}},
  };
  // The expected lines are sheet coordinates in plotter units, so a wrong scale, offset or axis
  // direction shows up as a wrong number.
  expectCases(cases);
}

// A cut path comes out as separate polylines, not as one that follows the window's edge. In the
// leaving and entering case the pen goes from x 50 to 150, up by 10 and back; the middle vector
// lies wholly outside, so two lines ending and starting at x = 100 remain. With scaling on, the
// window's corners are user units: 5 units of 100 each put the edge at 500.
TEST(ConfigCommands, WindowAndSheetClipping) {
  const std::vector<Case> cases = {
      {"window in plotter units", "IN;IW0,0,100,100;PU50,50;PD200,50;", {"line 50,50 100,50"}},
      {"window in user units",
       "IN;IP0,0,1000,1000;SC0,10,0,10;IW0,0,5,5;PU0,0;PD10,0;",
       {"line 0,0 500,0"}},
      {"window corners in any order", "IN;IW100,100,0,0;PU50,50;PD200,50;", {"line 50,50 100,50"}},
      {"window off", "IN;IW0,0,100,100;IW;PU50,50;PD200,50;", {"line 50,50 200,50"}},
      {"a path leaving and entering the window",
       "IN;IW0,0,100,100;PU50,50;PD150,50,150,60,50,60;",
       {"line 50,50 100,50", "line 100,60 50,60"}},
      {"the sheet's edge", "IN;PU11000,100;PD12000,100;", {"line 11000,100 11880,100"}},
      {"below the sheet", "IN;PU100,-50;PD100,50;", {"line 100,0 100,50"}},
      {"all outside", "IN;PU-100,-100;PD-50,-50;", {}},
  };
  expectCases(cases);
}

// Under RO90 a plotter point x,y lands on the sheet at 11880-y, x; under RO180 at 11880-x, 8400-y;
// under RO270 at y, 8400-x. After PS4000,2000 the turn uses the new page's width, so the origin
// goes to 4000,0. RO leaves the numbers of P1 and P2 as they were, so the user point 1,1 is still
// plotter 100,100 and prints at 11780,100, while the pen keeps its place on paper and takes new
// coordinates instead.
TEST(ConfigCommands, RotationAndPlotSize) {
  const std::vector<Case> cases = {
      {"RO90: the origin at the lower right, x up",
       "IN;RO90;PU0,0;PD100,0;",
       {"line 11880,0 11880,100"}},
      {"RO180", "IN;RO180;PU0,0;PD100,0;", {"line 11880,8400 11780,8400"}},
      {"RO270", "IN;RO270;PU0,0;PD100,0;", {"line 0,8400 0,8300"}},
      {"RO keeps the pen where it is on paper",
       "IN;PU100,200;RO90;PD;PR10,0;",
       {"line 100,200 100,210"}},
      {"RO keeps P1/P2 values",
       "IN;IP0,0,100,100;SC0,1,0,1;RO90;PU0,0;PD1,1;",
       {"line 11880,0 11780,100"}},
      {"RO; is RO0", "IN;RO90;RO;PU0,0;PD100,0;", {"line 0,0 100,0"}},
      {"RO45 is refused", "IN;RO45;PU0,0;PD100,0;", {"line 0,0 100,0"}},
      {"PS makes the page, within the sheet",
       "IN;PS4000,2000;PU3900,100;PD4100,100;",
       {"line 3900,100 4000,100"}},
      {"PS then RO90 turns within the page",
       "IN;PS4000,2000;RO90;PU0,0;PD100,0;",
       {"line 4000,0 4000,100"}},
      {"PS moves P1/P2 to its corners",
       "IN;PS4000,2000;SC0,1,0,1;PU0,0;PD1,1;",
       {"line 0,0 4000,2000"}},
  };
  expectCases(cases);
}

// A page break shows only between two drawings: leading, repeated and trailing PG commands give no
// "page" line. PG by itself leaves the pen where it was, so the next line starts at 10,0. The last
// case ends a job in mid-stream: before the escape 1,1 is scaled to 10,10, after it the same
// numbers are plain plotter units, and the break also starts a new page.
TEST(ConfigCommands, Pages) {
  const std::vector<Case> cases = {
      {"PG between drawings",
       "IN;PU0,0;PD10,0;PG;PD20,0;",
       {"line 0,0 10,0", "page", "line 10,0 20,0"}},
      {"no empty pages", "PG;IN;PG;PG;PU0,0;PD1,1;PG;PG;", {"line 0,0 1,1"}},
      {"AF, AH, NR, FR and BP are new pages too",
       "PD1,0;AF;PD2,0;AH;PD3,0;NR;PD4,0;FR;PD5,0;BP;PD6,0;",
       {"line 0,0 1,0", "page", "line 1,0 2,0", "page", "line 2,0 3,0", "page", "line 3,0 4,0",
        "page", "line 4,0 5,0", "page", "line 5,0 6,0"}},
      {"a new job resets",
       "IP0,0,10,10;SC0,1,0,1;PD1,1;\x1B%-12345XPU0,0;PD1,1;",
       {"line 0,0 10,10", "page", "line 0,0 1,1"}},
  };
  expectCases(cases);
}

TEST(ConfigCommands, PagesOfAPclJob) {
  // In a PCL job PCL ends the page (form feed, ESC E, a page setting) and PG and BP do not;
  // a UEL ends the job, and a plain HP-GL/2 job after it has its PG again.
  const std::vector<Case> cases = {
      {"PG and BP keep the page",
       "\x1B"
       "E\x1B%0BIN;PU0,0;PD10,0;PG;BP;PU0,0;PD0,10;\x1B%0A",
       {"line 0,0 10,0", "line 0,0 0,10"}},
      {"HP-GL/2 entered from PCL without a reset",
       "\x1B%1BIN;PU0,0;PD10,0;PG;PU0,0;PD0,10;",
       {"line 0,0 10,0", "line 0,0 0,10"}},
      {"segments on one page",
       "\x1B"
       "E\x1B%0BBP;IN;PU0,0;PD10,0;\x1B%0A\x1B%0BBP;IN;PU0,0;PD0,10;\x1B%0A\x1B"
       "E",
       {"line 0,0 10,0", "line 0,0 0,10"}},
      {"a form feed ends the page",
       "\x1B"
       "E\x1B%0BIN;PU0,0;PD10,0;\x1B%0A\x0C\x1B%0BIN;PU0,0;PD0,10;",
       {"line 0,0 10,0", "page", "line 0,0 0,10"}},
      {"ESC E ends the page",
       "\x1B"
       "E\x1B%0BIN;PU0,0;PD10,0;\x1B%0A\x1B"
       "E\x1B%0BIN;PU0,0;PD0,10;",
       {"line 0,0 10,0", "page", "line 0,0 0,10"}},
      {"page size, source, length and orientation end a page with drawing",
       "\x1B"
       "E\x1B&l26A\x1B%0BIN;PU0,0;PD10,0;\x1B%0A\x1B&l1O\x1B%0BIN;PU0,0;PD0,10;"
       "\x1B%0A\x1B&l2H\x1B%0BIN;PU0,0;PD5,5;\x1B%0A\x1B&l66P\x1B%0BIN;PU0,0;PD1,1;",
       {"line 0,0 10,0", "page", "line 0,0 0,10", "page", "line 0,0 5,5", "page", "line 0,0 1,1"}},
      {"other PCL escapes leave the page",
       "\x1B"
       "E\x1B%0BIN;PU0,0;PD10,0;\x1B%0A\x1B&l0E\x1B*t300R\x1B%0BIN;PU0,0;PD0,10;",
       {"line 0,0 10,0", "line 0,0 0,10"}},
      {"a plain job after the UEL",
       "\x1B"
       "E\x1B%0BIN;PU0,0;PD10,0;\x1B%-12345X@PJL ENTER LANGUAGE=HPGL2\n"
       "IN;PU0,0;PD0,10;PG;PU0,0;PD5,5;",
       {"line 0,0 10,0", "page", "line 0,0 0,10", "page", "line 0,0 5,5"}},
  };
  expectCases(cases);
}

// Switching off the sheet's clipping must leave both the window and the page size in force.
TEST(ConfigCommands, WithoutClippingToTheSheetOnlyTheWindowCuts) {
  hpgl::Device d;
  d.clipToSheet = false;
  // The pen stays down while IR and SC change the units, so the second polyline starts from the
  // same place on paper, 12000,-100. IR at 0 to 100 percent still means the 11880 x 8400 page,
  // which is why user 1,1 ends at its far corner.
  EXPECT_EQ(drawn("IN;PU11000,-100;PD12000,-100;IR0,0,100,100;SC0,1,0,1;PA0,0;PD1,1;", d),
            (Lines{"line 11000,-100 12000,-100", "line 12000,-100 0,0 11880,8400"}));
  EXPECT_EQ(drawn("IN;IW0,0,100,100;PU50,50;PD200,50;", d), (Lines{"line 50,50 100,50"}));
  // Both ends lie off the sheet, so the count of clipped vectors and the ink bounds would each
  // give away a cut that was still being made.
  const hpgl_test::Played p = hpgl_test::play("IN;PU-500,-500;PD20000,100;", d);
  EXPECT_EQ(p.summary.sheetClipped, 0u);
  EXPECT_EQ(formatPoint({p.summary.inkBounds.xMin, p.summary.inkBounds.yMin}), "-500,-500");
}

TEST(ConfigCommands, PlotSizeSetsTheHardClipLimitsCutAtTheSheetOrNot) {
  // PS gives the hard-clip limits: nothing beyond them is drawn, whether or not the reading cuts
  // at the sheet's edges. RO turns the page with the picture; P1 and P2 keep their values in
  // plotter units through RO (so they may lie off the page) until IP or IR moves them to the
  // corners of the turned page.
  struct Row {
    const char* name;
    const char* input;
    Lines want;
  };
  const Row rows[] = {
      {"a line beyond the page is cut", "IN;PS4000,2000;PU0,0;PD6000,0;", {"line 0,0 4000,0"}},
      {"RO90 turns the page: plotter x runs up the sheet",
       "IN;PS4000,2000;RO90;PU0,0;PD3000,0;",
       {"line 4000,0 4000,2000"}},
      {"P1 and P2 keep their values through RO",
       "IN;PS4000,2000;RO90;SC0,1,0,1;PU0,0;PD1,1;",
       {"line 4000,0 3000,2000"}},
      {"IP after RO: P1 and P2 at the turned page's corners",
       "IN;PS4000,2000;RO90;IP;SC0,1,0,1;PU0,0;PD1,1;",
       {"line 4000,0 0,2000"}},
      {"IR after RO: percent of the turned page",
       "IN;PS4000,2000;RO90;IR0,0,50,50;SC0,1,0,1;PU0,0;PD1,1;",
       {"line 4000,0 2000,1000"}},
      {"landscape on a portrait plot size",
       "IN;PS2000,4000;RO90;IP;SC0,100,0,100;PU0,0;PD100,0;",
       {"line 2000,0 2000,4000"}},
      {"IN gives the sheet back", "IN;PS4000,2000;IN;PU0,0;PD6000,0;", {"line 0,0 6000,0"}},
  };
  hpgl::Device uncut;
  uncut.clipToSheet = false;
  for (const Row& r : rows) {
    EXPECT_EQ(drawn(r.input), r.want) << r.name << ", cut at the sheet";
    EXPECT_EQ(drawn(r.input, uncut), r.want) << r.name << ", uncut";
  }
  // Without a PS an uncut reading has no limits but the window.
  EXPECT_EQ(drawn("IN;PU0,0;PD20000,0;", uncut), (Lines{"line 0,0 20000,0"}));
}

// A page has to be drawable without knowing what came before it, so the pen and the width are sent
// again after the break although the input sets them once.
TEST(ConfigCommands, PenAndWidthComeAgainOnANewPage) {
  const hpgl_test::Played p = hpgl_test::play("IN;SP2;PW1;PD10,0;PG;PD20,0;");
  // PW1 is one millimetre, and a plotter unit is 0.025 mm, hence a width of 40. The order matters
  // too: pen and width come before the first line that uses them.
  const Lines expected = {"pen 2", "width 40", "line 0,0 10,0",  "page",
                          "pen 2", "width 40", "line 10,0 20,0", "end"};
  EXPECT_EQ(p.lines, expected) << listed(p.lines);
  EXPECT_EQ(p.summary.pages, 2);
}

// Each case changes a state, resets it and then draws something that would land elsewhere had the
// state survived. If DF put P1 and P2 back, the user point 1,1 would be the corner of the page
// rather than 100,100; if it left relative plotting on, PD200,100 would end at 300,200.
TEST(ConfigCommands, Resets) {
  const std::vector<Case> cases = {
      {"IN clears scaling, P1/P2, window and rotation",
       "IP0,0,100,100;SC0,1,0,1;IW0,0,5,5;RO90;IN;PU1,1;PD10,10;",
       {"line 1,1 10,10"}},
      {"DF clears scaling and window but keeps P1/P2",
       "IN;IP0,0,100,100;SC0,1,0,1;IW0,0,5,5;DF;SC0,1,0,1;PU1,1;PD0,0;",
       {"line 100,100 0,0"}},
      {"DF keeps the rotation", "IN;RO90;DF;PU0,0;PD100,0;", {"line 11880,0 11880,100"}},
      {"DF sets absolute plotting", "IN;PR;DF;PU100,100;PD200,100;", {"line 100,100 200,100"}},
      {"IN puts the pen at the origin", "PU500,500;IN;PD10,0;", {"line 0,0 10,0"}},
  };
  expectCases(cases);
}

// A refused command leaves a message naming the command and the reason. The offset after @ is that
// of the mnemonic, not of the bad number: IR in "IN;IR1;" is reported at 3 and PS after "PD1,1;"
// at 6.
TEST(ConfigCommands, RefusedParametersAreWarnedAbout) {
  struct Refused {
    const char* input;
    const char* warning;
  };
  const Refused cases[] = {
      {"IP1,2,3;", "warning @0: IP: takes 0, 2 or 4 numbers; ignored"},
      {"IN;IR1;", "warning @3: IR: takes 0, 2 or 4 numbers; ignored"},
      {"SC1,1,0,1;", "warning @0: SC: scale with a zero extent or factor; ignored"},
      {"SC0,1,0,1,7;", "warning @0: SC: unknown scaling type; ignored"},
      {"IW1,2;", "warning @0: IW: takes 0 or 4 numbers; ignored"},
      {"RO30;", "warning @0: RO: rotation other than 0, 90, 180 or 270 degrees; ignored"},
      {"PS0,10;", "warning @0: PS: plot size must be positive; ignored"},
      {"PD1,1;PS100,100;",
       "warning @6: PS: plot size asked for after drawing began; ignored for this page"},
  };
  for (const Refused& c : cases) {
    const Lines w = hpgl_test::warnings(hpgl_test::play(c.input).lines);
    // Comparing the whole list also fails when a command is warned about twice, or when a second
    // message comes along with the expected one.
    EXPECT_EQ(w, Lines{c.warning}) << c.input << listed(w);
  }
}

// The summary holds the size as it was asked for, even where it exceeds the 11880 x 8400 sheet by
// two units, and a second PS does not replace the first request.
TEST(ConfigCommands, PlotSizeRequestIsInTheSummary) {
  const hpgl_test::Played p = hpgl_test::play("IN;PS11882,8402;PS100,100;");
  EXPECT_TRUE(p.summary.plotSizeRequested);
  EXPECT_EQ(p.summary.requestedWidth, 11882.0);
  EXPECT_EQ(p.summary.requestedHeight, 8402.0);
}

}  // namespace
