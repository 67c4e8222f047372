// Pens, widths, line types and the palette: what reaches the sink, pen and width lines
// included.
#include <gtest/gtest.h>

#include <string>

#include "recording_sink.h"

namespace {

using hpgl_test::Case;
using hpgl_test::expectCases;
using Lines = std::vector<std::string>;

// Every line but the warnings and the end.
Lines calls(const std::string& input, const hpgl::Device& device = {}) {
  Lines out;
  for (const std::string& l : hpgl_test::play(input, device).lines) {
    // A match at position 0 is a prefix test, so pen, width and drawing lines stay in order, and a
    // case checked through here passes whatever warnings its input gives.
    if (l != "end" && l.rfind("warning", 0) != 0) out.push_back(l);
  }
  return out;
}

// Compares each case with the lines of calls(), so the expected lists must name pen and width
// lines too. The lambda refers to `device`; a default argument lives to the end of the calling
// expression, longer than the lambda.
void checkCalls(const std::vector<Case>& cases, const hpgl::Device& device = {}) {
  expectCases(cases, [&](const std::string& input) { return calls(input, device); });
}

// Widths reach the sink in plotter units, 40 to the millimetre: 0.35 mm is 14, 0.7 mm is 28. Under
// WU1 they are a percentage of the P1-P2 diagonal: sqrt(11880^2 + 8400^2) is about 14550, and 1%
// of that is 145.5. Pen and width are sent only when something is drawn and they have changed, so
// SP2;SP3 gives "pen 3" alone and pen 4 repeats no width. Pens wrap as (n - 1) % 8 + 1: 9 gives 1,
// 16 gives 8.
TEST(AttributeCommands, PensAndWidths) {
  checkCalls({
      {"pen 1 and 0.35 mm unless told", "IN;PD10,0;", {"pen 1", "width 14", "line 0,0 10,0"}},
      {"SP, sent when it draws",
       "IN;SP2;SP3;PD10,0;SP4;PD20,0;",
       {"pen 3", "width 14", "line 0,0 10,0", "pen 4", "line 10,0 20,0"}},
      {"SP0 draws nothing", "IN;SP0;PD10,0;CI5;PU20,20;PD;PU;", {}},
      {"SP; is SP0", "IN;SP;PD10,0;", {}},
      {"pens beyond 8 wrap onto the driver's",
       "IN;SP9;PD10,0;SP16;PD20,0;",
       {"pen 1", "width 14", "line 0,0 10,0", "pen 8", "line 10,0 20,0"}},
      {"PW for all pens, in millimetres",
       "IN;PW0.5;PD10,0;SP2;PD20,0;",
       {"pen 1", "width 20", "line 0,0 10,0", "pen 2", "line 10,0 20,0"}},
      {"PW for one pen",
       "IN;PW1,2;PD10,0;SP2;PD20,0;",
       {"pen 1", "width 14", "line 0,0 10,0", "pen 2", "width 40", "line 10,0 20,0"}},
      {"PW0 is the thinnest line", "IN;PW0;PD10,0;", {"pen 1", "width 0", "line 0,0 10,0"}},
      {"WU1: widths relative to the P1-P2 diagonal",
       "IN;WU1;PW1;PD10,0;",
       {"pen 1", "width 145.5", "line 0,0 10,0"}},
      {"WU; back to millimetres and the default",
       "IN;WU1;PW1;WU;PD10,0;",
       {"pen 1", "width 14", "line 0,0 10,0"}},
      {"PT: a pen thickness in millimetres",
       "IN;PT0.7;PD10,0;",
       {"pen 1", "width 28", "line 0,0 10,0"}},
      {"accepted, no effect",
       "IN;LA1,4,2,4;QL50;MC1,252;PP1;TR0;CO\"x\";PD10,0;",
       {"pen 1", "width 14", "line 0,0 10,0"}},
  });
}

TEST(AttributeCommands, Palette) {
  hpgl::Device byColour;
  byColour.penMapping = hpgl::PenMapping::BY_COLOUR;
  // By colour, each pen goes to the driver pen that prints nearest its colour: 1 cyan,
  // 2 magenta, 3 blue, 4 yellow, 5 green, 6 red, 7 black.
  checkCalls(
      {
          {"the default palette: pen 1 is black",
           "IN;SP1;PD10,0;",
           {"pen 7", "width 14", "line 0,0 10,0"}},
          {"default pen 2 is red, pen 5 blue",
           "IN;SP2;PD10,0;SP5;PD20,0;",
           {"pen 6", "width 14", "line 0,0 10,0", "pen 3", "line 10,0 20,0"}},
          {"default pens 3, 4, 6 and 7: green, yellow, magenta, cyan",
           "IN;SP3;PD10,0;SP4;PD20,0;SP6;PD30,0;SP7;PD40,0;",
           {"pen 5", "width 14", "line 0,0 10,0", "pen 4", "line 10,0 20,0", "pen 2",
            "line 20,0 30,0", "pen 1", "line 30,0 40,0"}},
          {"PC: nearest driver colour",
           "IN;NP8;PC1,250,10,10;PC2,0,0,200;SP1;PD10,0;SP2;PD20,0;",
           {"pen 6", "width 14", "line 0,0 10,0", "pen 3", "line 10,0 20,0"}},
          {"a white pen draws nothing", "IN;PC1,255,255,255;PD10,0;", {}},
          {"pen 0 is white", "IN;SP0;PD10,0;", {}},
          {"many pens: beyond the palette they wrap",
           "IN;NP4;PC2,0,255,0;SP5;PD10,0;",
           {"pen 5", "width 14", "line 0,0 10,0"}},
          {"PC's pen number wraps as SP's does",
           "IN;NP4;PC5,255,0,0;SP2;PD10,0;",
           {"pen 6", "width 14", "line 0,0 10,0"}},
          {"NP keeps the colours of the pens it keeps",
           "IN;PC1,255,0,0;NP8;PD10,0;",
           {"pen 6", "width 14", "line 0,0 10,0"}},
          {"IN defaults the colours",
           "PC1,255,0,0;IN;PD10,0;",
           {"pen 7", "width 14", "line 0,0 10,0"}},
          {"CR: another colour range",
           "IN;CR0,100,0,100,0,100;PC1,0,0,100;PD10,0;",
           {"pen 3", "width 14", "line 0,0 10,0"}},
          {"PC; defaults all", "IN;PC1,255,0,0;PC;PD10,0;", {"pen 7", "width 14", "line 0,0 10,0"}},
      },
      byColour);
  // By number, the palette's colours play no part; its size does: under NP every command maps
  // a pen number the same way.
  checkCalls({
      {"by number", "IN;PC1,255,255,255;SP1;PD10,0;", {"pen 1", "width 14", "line 0,0 10,0"}},
      {"NP8: pen 8 is pen 1, for SP and PW alike",
       "IN;NP8;PW2,8;SP8;PD10,0;",
       {"pen 1", "width 80", "line 0,0 10,0"}},
      {"NP8: pen 1 has the width given to pen 8",
       "IN;NP8;PW2,8;SP1;PD10,0;",
       {"pen 1", "width 80", "line 0,0 10,0"}},
      {"NP4: pen 6 is pen 3", "IN;NP4;SP6;PD10,0;", {"pen 3", "width 14", "line 0,0 10,0"}},
      {"without NP pen 8 is a pen of its own",
       "IN;PW2,8;SP8;PD10,0;SP1;PD20,0;",
       {"pen 8", "width 80", "line 0,0 10,0", "pen 1", "width 14", "line 10,0 20,0"}},
      {"NP keeps the widths of the pens it keeps",
       "IN;PW1,2;NP4;SP2;PD10,0;",
       {"pen 2", "width 40", "line 0,0 10,0"}},
      {"the pen in use wraps when NP makes the palette smaller",
       "IN;SP5;NP4;PD10,0;",
       {"pen 2", "width 14", "line 0,0 10,0"}},
  });
}

// A 10 mm pattern is 400 units, so LT2 draws 200 and skips 200. After PD300,0 the gap has 100
// left: the next line starts its dash 100 units in, unless SP has reset the pattern. Adaptive
// types fit whole patterns: 1100 / 400 = 2.75 becomes 3 patterns of 366.67, with dashes of 183.33.
// A relative length takes 4% of the diagonal: 3000 by 4000 gives 5000, so the pattern is 200 and
// the dash 100.
TEST(AttributeCommands, LineTypes) {
  expectCases({
      {"fixed: 50% dashes of 10 mm",
       "IN;LT2,10,1;PD1000,0;",
       {"line 0,0 200,0", "line 400,0 600,0", "line 800,0 1000,0"}},
      {"fixed: the pattern goes on round a corner",
       "IN;LT2,10,1;PD300,0,300,300;",
       {"line 0,0 200,0", "line 300,100 300,300"}},
      {"fixed: a dash goes on through a corner",
       "IN;LT2,10,1;PD100,0,100,300;",
       {"line 0,0 100,0 100,100"}},
      {"fixed: the residue carries to the next line",
       "IN;LT2,10,1;PD300,0;PU0,100;PD300,100;",
       {"line 0,0 200,0", "line 100,100 300,100"}},
      {"SP starts the pattern afresh",
       "IN;LT2,10,1;PD300,0;SP1;PU0,100;PD300,100;",
       {"line 0,0 200,0", "line 0,100 200,100"}},
      {"adaptive: whole patterns in every vector",
       "IN;LT-2,10,1;PD1100,0;",
       {"line 0,0 183.33,0", "line 366.67,0 550,0", "line 733.33,0 916.67,0"}},
      {"LT0: dots at the points",
       "IN;LT0;PD100,0,100,100;",
       {"dot 0,0", "dot 100,0", "dot 100,100"}},
      {"LT1: a dot a pattern", "IN;LT1,10,1;PD1000,0;", {"dot 0,0", "dot 400,0", "dot 800,0"}},
      {"LT4: dash and dot",
       "IN;LT4,10,1;PD800,0;",
       {"line 0,0 320,0", "dot 360,0", "line 400,0 720,0", "dot 760,0"}},
      {"relative pattern length: 4% of the P1-P2 diagonal",
       "IN;IP0,0,3000,4000;LT2;PD400,0;",
       {"line 0,0 100,0", "line 200,0 300,0"}},
      {"the relative length follows P1/P2",
       "IN;LT2;IP0,0,3000,4000;PD400,0;",
       {"line 0,0 100,0", "line 200,0 300,0"}},
      {"LT; is solid", "IN;LT2,10,1;LT;PD1000,0;", {"line 0,0 1000,0"}},
      {"LT99 brings back the pattern and its residue",
       "IN;LT2,10,1;PD300,0;LT;LT99;PD600,0;",
       {"line 0,0 200,0", "line 400,0 600,0"}},
      {"LT99 does nothing once the pen moved",
       "IN;LT2,10,1;PD300,0;LT;PU0,100;LT99;PD600,100;",
       {"line 0,0 200,0", "line 0,100 600,100"}},
      {"the last length and mode stay",
       "IN;LT2,10,1;LT3;PD800,0;",
       {"line 0,0 280,0", "line 400,0 680,0"}},
      {"UL defines a pattern",
       "IN;UL1,1,1;LT1,10,1;PD1000,0;",
       {"line 0,0 200,0", "line 400,0 600,0", "line 800,0 1000,0"}},
      {"UL with an index only restores it",
       "IN;UL1,1,1;UL1;LT1,10,1;PD1000,0;",
       {"dot 0,0", "dot 400,0", "dot 800,0"}},
      {"labels and fills are solid", "IN;LT2,10,1;PW10;PU0,0;RA1000,200;", {"line 0,100 1000,100"}},
  });
}

// 0.00001 mm is 0.0004 units, so a line of 11000 units would hold 27.5 million patterns. The
// reader must stop at 1024 dashes for one vector.
TEST(AttributeCommands, LinePatternsPerVectorAreBounded) {
  const hpgl_test::Played p = hpgl_test::play("IN;LT2,0.00001,1;PD11000,0;");
  EXPECT_EQ(hpgl_test::drawing(p.lines).size(), 1024u + 1u);  // the dashes and the end
}

}  // namespace
