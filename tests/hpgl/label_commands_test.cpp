// The label commands' side: the settings, the text and the pen that reach the label
// renderer, and what the reader does with the strokes it gets back. A recording renderer
// stands in for the stroke font here.
#include <gtest/gtest.h>

#include <string>

#include "recording_sink.h"

namespace {

using hpgl_test::formatNumber;
using hpgl_test::formatPoint;
using hpgl_test::listed;
using Lines = std::vector<std::string>;

// Writes down each call and draws a short stroke from the pen; moves the pen 100 units along
// the direction per byte of text but LF; CR goes to the carriage-return point.
struct RecordingRenderer {
  // A pointer, so the const call operator can append and copies of the renderer write to the same
  // list. The list is not owned and must outlive every call.
  Lines* calls;
  hpgl::LabelStrokes operator()(const hpgl::LabelState& s, std::string_view text,
                                hpgl::LabelCursor& cursor) const {
    std::string shown;
    for (char c : text) {
      // Where char is signed, bytes from 0x80 up would be negative; the cast makes byte 0xC3 show
      // as <195>.
      const auto u = static_cast<unsigned char>(c);
      // Bytes outside printable ASCII become their decimal value in angle brackets, so CR LF reads
      // <13><10> and a recorded call stays on one line.
      shown += u >= 0x20 && u < 0x7F ? std::string(1, c) : "<" + std::to_string(u) + ">";
    }
    // Recorded before the loop below moves the cursor, so "at" is where the label starts. The
    // expected strings in the tests depend on this exact order and spelling.
    calls->push_back("'" + shown + "' size " + formatNumber(s.width) + "x" +
                     formatNumber(s.height) + " dir " + formatPoint(s.direction) + " slant " +
                     formatNumber(s.slant) + " origin " + std::to_string(s.origin) + " es " +
                     formatNumber(s.extraSpace) + "," + formatNumber(s.extraLine) + " sets " +
                     std::to_string(s.standardSet) + "," + std::to_string(s.alternateSet) +
                     (s.alternateSelected ? " alt" : "") + " path " + std::to_string(s.textPath) +
                     " at " + formatPoint(cursor.pen) + " cr " +
                     formatPoint(cursor.carriageReturn));
    // Built while the pen is still at the label's start. It runs 10 units along x whatever the
    // direction, and is returned even for text that is only CR LF.
    hpgl::LabelStrokes strokes{{cursor.pen, cursor.pen + hpgl::Point2{10.0, 0.0}}};
    for (char c : text) {
      if (c == '\r') {
        // The carriage-return point itself stays: after two characters from 100,0 the pen goes
        // from 300,0 back to 100,0.
        cursor.pen = cursor.carriageReturn;
      } else if (c != '\n') {
        cursor.pen = cursor.pen + s.direction * 100.0;
      }
    }
    return strokes;
  }
};

struct Result {
  Lines calls;  // of the renderer
  Lines sink;   // drawing lines
};

// Plays the input with a recording renderer and returns both ends of the path: what the renderer
// was asked for, and what became of its strokes.
Result run(const std::string& input) {
  Result r;
  hpgl::ReaderOptions options;
  // The renderer writes into r while play runs, so r is declared before the options and outlives
  // them.
  options.labelRenderer = RecordingRenderer{&r.calls};
  const hpgl_test::Played p = hpgl_test::play(input, {}, options);
  for (const std::string& l : p.lines) {
    // rfind from position 0 is a prefix test. Pen, width and end lines are dropped, so a test can
    // compare the drawn geometry alone.
    if (l.rfind("pen", 0) != 0 && l.rfind("width", 0) != 0 && l != "end") r.sink.push_back(l);
  }
  return r;
}

// The renderer's calls of each case's input.
void checkCalls(const std::vector<hpgl_test::Case>& cases) {
  hpgl_test::expectCases(cases, [](const std::string& input) { return run(input).calls; });
}

// The middle of a recorded call, from slant to the pen position, when no setting in it was
// changed. A case that changes one of these settings has to spell out the whole line.
const std::string kDefaults = " slant 0 origin 1 es 0,0 sets 0,0 path 0 at ";

// Sizes arrive in plotter units: SI0.5,1 gives 200x400 at 400 units per centimetre. SR2,3 gives
// 237.6x252, as P2 - P1 is 11880 by 8400; with IP after SR the same percentages give 20x30, so
// they follow later changes of P1 and P2. DR1,1 over a 100 by 200 frame points along (100, 200),
// which is 0.45,0.89 as a unit vector.
TEST(LabelCommands, SettingsReachTheRenderer) {
  checkCalls({
      {"defaults",
       "IN;PU100,200;LBAB\x03",
       {"'AB' size 74.8x107.6 dir 1,0" + kDefaults + "100,200 cr 100,200"}},
      {"SI in centimetres",
       "IN;SI0.5,1;LBx\x03",
       {"'x' size 200x400 dir 1,0" + kDefaults + "0,0 cr 0,0"}},
      {"SR in percent of P2 - P1",
       "IN;SR2,3;LBx\x03",
       {"'x' size 237.6x252 dir 1,0" + kDefaults + "0,0 cr 0,0"}},
      {"SR follows P1/P2",
       "IN;SR2,3;IP0,0,1000,1000;LBx\x03",
       {"'x' size 20x30 dir 1,0" + kDefaults + "0,0 cr 0,0"}},
      {"SR mirrored by P2 below P1",
       "IN;IP0,1000,1000,0;SR1,1;LBx\x03",
       {"'x' size 10x-10 dir 1,0" + kDefaults + "0,0 cr 0,0"}},
      {"SR; the relative default",
       "IN;SR;LBx\x03",
       {"'x' size 89.1x126 dir 1,0" + kDefaults + "0,0 cr 0,0"}},
      {"SI; back to the default",
       "IN;SI1,1;SI;LBx\x03",
       {"'x' size 74.8x107.6 dir 1,0" + kDefaults + "0,0 cr 0,0"}},
      {"DI", "IN;DI0,1;LBx\x03", {"'x' size 74.8x107.6 dir 0,1" + kDefaults + "0,0 cr 0,0"}},
      {"DI is made a unit vector",
       "IN;DI3,-4;LBx\x03",
       {"'x' size 74.8x107.6 dir 0.6,-0.8" + kDefaults + "0,0 cr 0,0"}},
      {"DR relative to P2 - P1",
       "IN;IP0,0,100,200;DR1,1;LBx\x03",
       {"'x' size 74.8x107.6 dir 0.45,0.89" + kDefaults + "0,0 cr 0,0"}},
      {"SL, LO, ES, CS, CA, SA, DV",
       "IN;SL0.5;LO5;ES0.25,1;CS5;CA7;SA;DV1;LBx\x03",
       {"'x' size 74.8x107.6 dir 1,0 slant 0.5 origin 5 es 0.25,1 sets 5,7 alt path 1 at 0,0 cr "
        "0,0"}},
      {"SS selects the standard set again",
       "IN;CA7;SA;SS;LBx\x03",
       {"'x' size 74.8x107.6 dir 1,0 slant 0 origin 1 es 0,0 sets 0,7 path 0 at 0,0 cr 0,0"}},
      {"DF resets the label settings",
       "IN;SI1,1;DI0,1;LO5;DF;LBx\x03",
       {"'x' size 74.8x107.6 dir 1,0" + kDefaults + "0,0 cr 0,0"}},
      {"SD pitch and height make the default size",
       "IN;SD1,21,2,1,3,10,4,12;LBx\x03",
       {"'x' size 67.73x118.53 dir 1,0" + kDefaults + "0,0 cr 0,0"}},
  });
}

// A byte that does not end the label is text: after DT* an ETX is passed on as <3>, and after a
// plain DT the asterisk is. BL only stores its text; PB draws it from the pen's position at that
// time, here 10,10.
TEST(LabelCommands, TextAndTerminators) {
  checkCalls({
      {"control characters are the renderer's",
       "IN;LBa\r\nb\x03",
       {"'a<13><10>b' size 74.8x107.6 dir 1,0" + kDefaults + "0,0 cr 0,0"}},
      {"DT sets the terminator",
       "IN;DT*;LBab\x03*",
       {"'ab<3>' size 74.8x107.6 dir 1,0" + kDefaults + "0,0 cr 0,0"}},
      {"DT mode 0 prints the terminator",
       "IN;DT*,0;LBab*",
       {"'ab*' size 74.8x107.6 dir 1,0" + kDefaults + "0,0 cr 0,0"}},
      {"DT; goes back to ETX",
       "IN;DT*;DT;LBa*\x03",
       {"'a*' size 74.8x107.6 dir 1,0" + kDefaults + "0,0 cr 0,0"}},
      {"IN goes back to ETX",
       "DT*;IN;LBa*\x03",
       {"'a*' size 74.8x107.6 dir 1,0" + kDefaults + "0,0 cr 0,0"}},
      {"BL and PB",
       "IN;BLabc\x03PU10,10;PB;",
       {"'abc' size 74.8x107.6 dir 1,0" + kDefaults + "10,10 cr 10,10"}},
      {"a label without terminator is drawn at the end",
       "IN;LBabc",
       {"'abc' size 74.8x107.6 dir 1,0" + kDefaults + "0,0 cr 0,0"}},
  });
}

// The cursor the renderer leaves is where the next label starts: two characters from 100,0 end at
// 300,0, while the carriage-return point stays at 100,0 until a move sets both.
TEST(LabelCommands, ThePenAfterALabel) {
  // The CP input is split into two literals because a hex escape takes every hex digit after it:
  // \x03 followed by C would be read as the single byte 0x3C.
  checkCalls({
      {"a second label goes on where the first ended",
       "IN;PU100,0;LBab\x03LBc\x03",
       {"'ab' size 74.8x107.6 dir 1,0" + kDefaults + "100,0 cr 100,0",
        "'c' size 74.8x107.6 dir 1,0" + kDefaults + "300,0 cr 100,0"}},
      {"a move sets the carriage-return point",
       "IN;LBab\x03PU50,50;LBc\x03",
       {"'ab' size 74.8x107.6 dir 1,0" + kDefaults + "0,0 cr 0,0",
        "'c' size 74.8x107.6 dir 1,0" + kDefaults + "50,50 cr 50,50"}},
      {"CP; is CR and LF",
       "IN;PU100,0;LBab\x03"
       "CP;LBc\x03",
       {"'ab' size 74.8x107.6 dir 1,0" + kDefaults + "100,0 cr 100,0",
        "'<13><10>' size 74.8x107.6 dir 1,0" + kDefaults + "300,0 cr 100,0",
        "'c' size 74.8x107.6 dir 1,0" + kDefaults + "100,0 cr 100,0"}},
  });
}

TEST(LabelCommands, CharacterPlotMovesByCells) {
  // CP spaces,lines: a space is 1.5 character widths along the label, a line 2 cap heights;
  // positive lines go up, toward the tops of the characters, and DI turns both with the text.
  // Default size: 74.8 wide, 107.6 high: a space of 112.2, a line of 215.2.
  struct Case {
    const char* name;
    const char* commands;
    hpgl::Point2 pen;
    hpgl::Point2 carriageReturn;
  };
  const Case cases[] = {
      {"right and down a line", "CP2.5,-1;", {380.5, -115.2}, {100, -115.2}},
      {"a Windows driver's centring: down half a line", "CP0,-.5;", {100, -7.6}, {100, -7.6}},
      {"up a line", "CP0,1;", {100, 315.2}, {100, 315.2}},
      {"left", "CP-2,0;", {-124.4, 100}, {100, 100}},
      {"along the y axis: spaces go up, lines go left",
       "DI0,1;CP1,1;",
       {-115.2, 212.2},
       {-115.2, 100}},
      {"ES widens the cells", "ES1,1;CP1,-1;", {324.4, -330.4}, {100, -330.4}},
  };
  for (const Case& c : cases) {
    Lines calls;
    hpgl::ReaderOptions options;
    options.labelRenderer = RecordingRenderer{&calls};
    hpgl_test::play(std::string("IN;PU100,100;") + c.commands + "LBx\x03", {}, options);
    ASSERT_EQ(calls.size(), 1u) << c.name << ": " << listed(calls);
    const std::string where = " at " + formatPoint(c.pen) + " cr " + formatPoint(c.carriageReturn);
    EXPECT_NE(calls[0].find(where), std::string::npos)
        << c.name << ": wanted" << where << ", got " << calls[0];
  }
}

TEST(LabelCommands, ALabelAlongTheYAxisCentredByCPStaysInANarrowWindow) {
  // A Windows driver centres a vertical label on its point with CP0,-.5: half a line to the
  // right of the direction of writing, so the label lies across the point.
  // The characters stand to the left of their baseline: from x = 1107.6 to 1000.
  const hpgl_test::Played p =
      hpgl_test::play("IN;IW900,0,1120,2000;DI0,1;PU1000,1000;CP0,-.5;LBH\x03");
  ASSERT_TRUE(p.summary.hasInk) << listed(p.lines);
  EXPECT_NEAR(p.summary.inkBounds.xMin, 1000.0, 1.0) << listed(p.lines);
  EXPECT_NEAR(p.summary.inkBounds.xMax, 1107.6, 1.0) << listed(p.lines);
  EXPECT_NEAR(p.summary.inkBounds.yMin, 1000.0, 1.0) << listed(p.lines);
}

// One line per stroke shows that the LT pattern is not applied. RO90 takes x,y to 11880-y,x, so
// the stroke from 0,0 to 10,0 becomes 11880,0 to 11880,10. The second stroke starts at 0,50 and is
// cut at x = 5 by the IW window before it is turned.
TEST(LabelCommands, StrokesAreDrawnSolidRotatedAndClipped) {
  const Result r = run("IN;LT2,1,1;RO90;PU0,0;LBx\x03IW0,0,5,100;PU0,50;LBy\x03");
  EXPECT_EQ(r.sink, (Lines{"line 11880,0 11880,10", "line 11830,0 11830,5"})) << listed(r.sink);
}

// The symbol is centred with origin 5 although no LO was given. The plain SM ends the mode, so the
// move to 300,300 adds no third call.
TEST(LabelCommands, SymbolModeDrawsAtEachPoint) {
  const Result r = run("IN;SM*;PA100,100,200,100;SM;PA300,300;");
  ASSERT_EQ(r.calls.size(), 2u) << listed(r.calls);
  EXPECT_NE(r.calls[0].find("'*' size 74.8x107.6 dir 1,0 slant 0 origin 5"), std::string::npos)
      << r.calls[0];
  // The trailing space keeps a longer number, such as 100,1000, from matching.
  EXPECT_NE(r.calls[0].find(" at 100,100 "), std::string::npos) << r.calls[0];
  EXPECT_NE(r.calls[1].find(" at 200,100 "), std::string::npos) << r.calls[1];
}

TEST(LabelCommands, LongLabelsComeInPieces) {
  const std::string text(hpgl::kMaxLabelPiece + 5, 'x');
  const Result r = run("IN;LB" + text + "\x03");
  ASSERT_EQ(r.calls.size(), 2u);
  // The two extra characters are the quotes; a closing quote in that place proves the piece is
  // exactly kMaxLabelPiece bytes long.
  EXPECT_EQ(r.calls[0].substr(0, hpgl::kMaxLabelPiece + 2),
            "'" + text.substr(0, hpgl::kMaxLabelPiece) + "'");
  EXPECT_EQ(r.calls[1].substr(0, 8), "'xxxxx' ");
  // The second piece starts where the first left the pen, 100 units per byte along x, so splitting
  // leaves no gap.
  EXPECT_NE(r.calls[1].find(" at " + formatNumber(100.0 * hpgl::kMaxLabelPiece) + ",0 "),
            std::string::npos)
      << r.calls[1].substr(0, 200);
}

TEST(LabelCommands, RefusedSettingsAreWarnedAbout) {
  struct Refused {
    const char* input;
    const char* warning;
  };
  const Refused cases[] = {
      {"SI1;", "warning @0: SI: takes 0 or 2 numbers; ignored"},
      {"DI0,0;", "warning @0: DI: direction 0,0; ignored"},
      {"LO10;", "warning @0: LO: label origin other than 1-9, 11-19 or 21; ignored"},
      {"DT\n;", "warning @0: DT: a line feed cannot end labels; ignored"},
      {"DV7;", "warning @0: DV: text path other than 0 to 3; ignored"},
  };
  for (const Refused& c : cases) {
    const Lines w = hpgl_test::warnings(hpgl_test::play(c.input).lines);
    // Comparing the whole list also fails on a second warning or on none.
    EXPECT_EQ(w, Lines{c.warning}) << c.input << listed(w);
  }
}

}  // namespace
