// Bad input: cut short anywhere, bytes flipped anywhere, numbers out of range, absurd counts,
// labels and encoded polylines that never end. The reader plays what is valid, warns with the
// offset, and keeps its promises to the sink whatever comes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "recording_sink.h"

namespace {

using hpgl_test::listed;
using Lines = std::vector<std::string>;

// Checks every call against the sink's contract, and counts.
class CheckingSink final : public hpgl::Sink {
 public:
  explicit CheckingSink(const hpgl::Device& d) : device_(d) {}
  void selectPen(int pen) override { check(pen >= 1 && pen <= 8, "pen " + std::to_string(pen)); }
  void penWidth(double width) override {
    check(std::isfinite(width) && width >= 0.0, "width " + std::to_string(width));
  }
  void polyline(std::span<const hpgl::Point2> points) override {
    check(points.size() >= 2, "a polyline of " + std::to_string(points.size()) + " points");
    for (std::size_t i = 0; i < points.size(); ++i) {
      onSheet(points[i]);
      if (i > 0) check(!(points[i] == points[i - 1]), "repeated point in a polyline");
    }
    ++calls;
    drawn += points.size();
  }
  void dot(hpgl::Point2 at) override {
    onSheet(at);
    ++calls;
    ++drawn;
  }
  void newPage() override {
    check(drawnOnPage_ != drawn, "an empty page");
    drawnOnPage_ = drawn;
    ++calls;
  }
  void end() override {
    check(!ended, "end twice");
    ended = true;
  }
  void warning(hpgl::InputPlace where, std::string_view message) override {
    const std::uint64_t offset = where.at;
    check(where.unit == hpgl::InputPlace::Unit::BYTE, "a warning not at a byte offset");
    check(offset <= inputSize, "warning offset " + std::to_string(offset) + " beyond the input");
    check(!message.empty(), "an empty warning");
    ++warnings;
  }

  // Must be set before the first feed; left at 0, any warning past offset 0 would be reported as a
  // problem.
  std::size_t inputSize = 0;
  std::uint64_t calls = 0;
  std::uint64_t drawn = 0;
  std::uint64_t warnings = 0;
  bool ended = false;
  // Only the first problem is kept, since later ones may just follow from it. Empty means that the
  // contract held.
  std::string firstProblem;

 private:
  // Every sink call passes through here, even with `ok` true, because that is how a call after the
  // end is noticed.
  void check(bool ok, const std::string& what) {
    if (ended && firstProblem.empty()) firstProblem = "a call after end: " + what;
    if (!ok && firstProblem.empty()) firstProblem = what;
  }
  // The sheet's edges count as on it, so a line clipped at x = width passes.
  void onSheet(hpgl::Point2 p) {
    check(std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0.0 && p.y >= 0.0 &&
              p.x <= device_.width && p.y <= device_.height,
          "point off the sheet: " + hpgl_test::formatPoint(p));
  }
  hpgl::Device device_;
  std::uint64_t drawnOnPage_ = 0;
};

struct Outcome {
  std::string problem;  // empty when the sink's contract held
  std::uint64_t drawn = 0;
  std::uint64_t warnings = 0;
  hpgl::Summary summary;
};

// Reads `input` whole when `piece` is 0, else in pieces of that many bytes with a shorter last
// one. The 0 needs its own branch, as a step of 0 would never end the loop.
Outcome read(const std::string& input, std::size_t piece = 0) {
  const hpgl::Device device;
  CheckingSink sink(device);
  sink.inputSize = input.size();
  hpgl::Reader reader(device, sink);
  if (piece == 0) {
    reader.feed(input);
  } else {
    for (std::size_t i = 0; i < input.size(); i += piece) reader.feed(input.substr(i, piece));
  }
  Outcome o;
  // finish() has to run before the sink is examined: input that is cut short gets its last
  // warnings and its end there.
  o.summary = reader.finish();
  if (!sink.ended) sink.firstProblem = "no end";
  o.problem = sink.firstProblem;
  o.drawn = sink.drawn;
  o.warnings = sink.warnings;
  return o;
}

// A file that uses every kind of syntax the reader knows, wrapped as a driver wraps it.
std::string everything() {
  std::string pe = "PE:";
  // A number is doubled to leave its lowest bit for the sign, and 191 added to its last digit
  // marks where it ends: pen 2 is 4, sent as 195.
  pe += static_cast<char>(191 + 4);  // pen 2
  pe += "<=";
  pe += static_cast<char>(191 + 200 % 64 * 0);  // 0
  pe += std::string("\x4F\xC1", 2);             // 100: 200 = 8 + 3 x 64 -> digits 8, 3
  pe += "\xC5\xBF;";
  // DT* makes '*' the label terminator from there on, so labels added later must end in it or they
  // swallow the commands that follow. OP, OS and ZZ are there to be skipped; the test of the clean
  // sample expects exactly these three in the summary.
  return std::string("\x1B%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\n") +
         "BP5,1;IN;PS11880,8400;RO90;IP0,0,1016,-1016;IR0,100;SC0,600,0,600;" +
         "\x1B%1A\x1B*v3Wabc\x1B%1B" +
         "SP1;PW0.3;LT2,5,1;PU100,100;PD200,100,200,200;PR10,10;PA300,300;" + pe +
         "AA300,200,90,10;AR-50,0,-45;AT350,350,400,300;RT10,10,20,0;CI50;CT1;CI20,2;" +
         "PM0;PD500,500,600,500,550,600;PM1;PU520,520;PD580,520,550,570;PM2;FT3,20,45;FP1;EP;" +
         "FT1;RA700,700;RR50,-50;EA800,800;ER-20,-20;WG100,0,90;EW100,90,90;FT4,30,30;RA900,900;" +
         "NP16;PC2,255,0,0;UL3,5,1,5,1;LT-3,2,0;BZ10,10,20,0,30,10;BR5,5,10,0,15,5;" +
         "SI0.3,0.4;DI1,1;SL0.2;LO5;ES0.1,0.2;DT*,1;LBHello\r\nworld*CP2,1;SR1,2;DR0,1;LBx*" +
         "SMo;PA10,10,20,20;SM;XT;YT;TL1,2;IW0,0,5000,5000;CO\"comment\";OP;OS;ZZ1,2;" +
         "PG;BLbuffered*PB;\x1B%-12345X@PJL EOJ\n";
}

// The cut and flip tests rest on this one: if the sample were misread early, they would exercise
// little of the reader. Skipped commands show in the summary, not as warnings.
TEST(BadInput, TheSampleItselfIsClean) {
  const Outcome o = read(everything());
  EXPECT_EQ(o.problem, "");
  EXPECT_EQ(o.warnings, 0u) << hpgl_test::listed(
      hpgl_test::warnings(hpgl_test::play(everything()).lines));
  EXPECT_GT(o.drawn, 100u);
  EXPECT_EQ(o.summary.skippedLine(), "skipped: OP x1, OS x1; not commands: ZZ x1");
}

TEST(BadInput, CutShortAtEveryLength) {
  const std::string full = everything();
  // Runs from the empty input to the whole sample, both included. Warnings are allowed; only the
  // sink's contract is checked.
  for (std::size_t n = 0; n <= full.size(); ++n) {
    const Outcome o = read(full.substr(0, n));
    ASSERT_EQ(o.problem, "") << "cut at " << n;
  }
}

TEST(BadInput, BytesFlippedAnywhere) {
  const std::string full = everything();
  // 0xFF inverts the byte, 0x20 changes a letter's case and turns ';' into an escape character,
  // and 0x01 gives a neighbour, such as ':' for ';' or '1' for '0'.
  const std::uint8_t masks[] = {0xFF, 0x20, 0x01};
  for (std::size_t i = 0; i < full.size(); ++i) {
    for (std::uint8_t mask : masks) {
      std::string bad = full;
      bad[i] = static_cast<char>(bad[i] ^ mask);
      const Outcome o = read(bad);
      ASSERT_EQ(o.problem, "") << "byte " << i << " ^ " << int(mask);
    }
  }
}

TEST(BadInput, RandomBytesInPieces) {
  // A fixed seed makes a failing round repeatable. The generator's low bits repeat after short
  // periods, so the byte is taken from bit 16 up.
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<char>(state >> 16);
  };
  for (int round = 0; round < 50; ++round) {
    std::string noise;
    for (int i = 0; i < 4000; ++i) noise += next();
    // Half of the rounds biased toward what commands are made of.
    if (round % 2 == 1) {
      static const char kAlphabet[] = "PADUERCIWGSMLBT0123456789,;.-\x03\x1B%";
      // The 1 taken off keeps the literal's closing zero out of the alphabet.
      for (char& c : noise) c = kAlphabet[static_cast<std::uint8_t>(c) % (sizeof kAlphabet - 1)];
    }
    // Pieces grow from 1 byte in round 0 to 344 in round 49, so numbers and escape sequences get
    // split between feeds.
    const Outcome o = read(noise, 1 + round * 7);
    ASSERT_EQ(o.problem, "") << "round " << round;
  }
}

struct WarnCase {
  const char* name;
  std::string input;
  Lines warnings;
  Lines drawn;
};

// Compares the warnings by exact text, offset and order. drawing() keeps the "end" line, which is
// removed here so that the cases need not list it.
void checkWarnings(const std::vector<WarnCase>& cases) {
  for (const WarnCase& c : cases) {
    const hpgl_test::Played p = hpgl_test::play(c.input);
    Lines drawn = hpgl_test::drawing(p.lines);
    if (!drawn.empty() && drawn.back() == "end") drawn.pop_back();
    EXPECT_EQ(hpgl_test::warnings(p.lines), c.warnings) << c.name << listed(p.lines);
    EXPECT_EQ(drawn, c.drawn) << c.name << listed(p.lines);
  }
}

// The offset is that of the number itself: in "IN;SC0,1,0,99999999999" it starts at byte 11. A bad
// number costs PD or PA only its pair, but SC is dropped whole. With the tiny scale, x = 1 lies so
// far out that the line leaves the sheet at 11880 while y is still almost 0.
TEST(BadInput, NumbersOutOfRange) {
  checkWarnings({
      {"a huge coordinate drops its pair",
       "IN;PD" + std::string(400, '9') + ",5,10,10;",
       {"warning @5: PD: number out of range (beyond 2^30), ignored"},
       {"line 0,0 10,10"}},
      {"just beyond 2^30",
       "IN;PA1073741825,0;PD10,10;",
       {"warning @5: PA: number out of range (beyond 2^30), ignored"},
       {"line 0,0 10,10"}},
      {"2^30 itself is fine", "IN;PA1073741824,0;PA0,0;PD10,10;", {}, {"line 0,0 10,10"}},
      {"a command with one is dropped",
       "IN;SC0,1,0,99999999999;PD10,10;",
       {"warning @11: SC: number out of range (beyond 2^30), ignored"},
       {"line 0,0 10,10"}},
      {"a tiny scale stays finite", "IN;SC0,0.000000000001,0,1;PD1,1;", {}, {"line 0,0 11880,0"}},
  });
}

// Only the contract and the amount drawn are checked, not the warnings. A pattern of 0.000001 mm,
// for one, is 0.00004 units, about 297 million patterns along 11880 units.
TEST(BadInput, AbsurdCountsAndSizes) {
  const char* inputs[] = {
      "IN;NP1073741824;SP1073741823;PD10,10;",
      "IN;PU5000,4000;CI1073741824,0.0000001;",
      "IN;PU5000,4000;WG1000,0,1073741824,0.001;",
      "IN;FT3,0.0000001,33;PU0,0;RA11880,8400;",
      "IN;FT1;PW0;PU0,0;RA11880,8400;",
      "IN;PW1073741824;PU0,0;RA11880,8400;",
      "IN;LT2,0.000001,1;PU0,0;PD11880,8400,0,0,11880,0;",
      "IN;LT1,0.0001,1;PU5940,4200;CI4000,0.5;",
      "IN;UL1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26;",
      "IN;SC0,0.000001,0,0.000001;PA1,1;PD1073741824,1073741824;",
      "IN;SC0,1000000000,0,1000000000,2;PU1000000000,1000000000;RA1000000001,1000000001;",
      "IN;SC0,1000000000,0,1000000000,2;PU1000000000,1000000000;LT2;PD1000000001,1000000000;",
      "IN;IP0,0,1,1;SR100000,100000;LBabc\x03",
      "IN;PE>\xB4\x7E\x7E\x7E\x7E\x7E\x7E\x7E\xFE\xBF;",
  };
  for (const char* input : inputs) {
    const Outcome o = read(input);
    EXPECT_EQ(o.problem, "") << input;
    // Each command's drawing is bounded: a small multiple of the output limit of one command.
    EXPECT_LE(o.drawn, 4 * (std::uint64_t{1} << 18)) << input;
  }
}

TEST(BadInput, OneCommandsOutputIsBounded) {
  // A comb of 500 teeth hatched finely: far more spans than one command may draw.
  std::string comb = "IN;PM0;PD";
  // Each tooth is 20 units wide and 8000 high, and the last ends at x = 10000, still on the sheet.
  // Hatching 0.2 units apart makes 40000 rows across up to 500 teeth, some 20 million spans
  // against a limit of 262144 points.
  for (int i = 0; i < 500; ++i) {
    comb += std::to_string(i * 20 + 10) + ",8000," + std::to_string(i * 20 + 20) + ",0,";
  }
  comb += "0,0;PM2;FT3,0.2;FP;";
  const hpgl_test::Played p = hpgl_test::play(comb);
  const Lines w = hpgl_test::warnings(p.lines);
  ASSERT_EQ(w.size(), 2u) << listed(w);
  EXPECT_EQ(w[0].rfind("warning @", 0), 0u);
  EXPECT_NE(w[0].find("drawing of one command cut off after 262144 points"), std::string::npos)
      << w[0];
  EXPECT_NE(w[1].find("FP: fill too fine for its size"), std::string::npos) << w[1];
  EXPECT_LE(p.summary.points, (std::uint64_t{1} << 18) + 2);
}

// Each offset points at what was left open: the opening quote, the escape character, the PM
// command. An encoded number marks its own last digit, so a polyline without ';' still yields its
// complete pair, while a lone x is dropped. Vertices of an open polygon are not drawn.
TEST(BadInput, WhatNeverEnds) {
  checkWarnings({
      {"an encoded polyline cut short",
       "IN;PE<=\xBF",
       {"warning @7: PE: coordinate pair cut short, dropped"},
       {}},
      {"an encoded polyline without ';'", std::string("IN;PE") + "\xC1\xC1", {}, {"line 0,0 1,1"}},
      {"a quoted string without its end",
       "IN;PD10,0;CO\"abc",
       {"warning @12: input ends inside a quoted string"},
       {"line 0,0 10,0"}},
      {"PCL data beyond the end",
       "IN;PD10,0;\x1B*b999999W",
       {"warning @10: input ends inside the data of a PCL escape sequence"},
       {"line 0,0 10,0"}},
      {"polygon mode never closed",
       "IN;PM0;PD10,10;",
       {"warning @3: PM: polygon mode still on at the end of the input"},
       {}},
  });
}

// Offset 13 is the first character of the label's text, after "LB".
TEST(BadInput, ALabelWithoutTerminatorIsDrawnToTheEnd) {
  const hpgl_test::Played p = hpgl_test::play("IN;PU10,10;LBabc");
  EXPECT_EQ(hpgl_test::warnings(p.lines),
            Lines{"warning @13: label without terminator at the end of the input"});
  EXPECT_EQ(p.summary.labels, 1u);
}

// "\x1B" and "E" are separate literals because a hex escape takes in every hex digit that follows.
// Holding HP-GL does not depend on drawing: "IN;" alone is enough, even after junk.
TEST(BadInput, NoHpglAtAll) {
  const std::string inputs[] = {
      "",
      std::string(1000, '\0'),
      "12345 67890\n",
      "\x1B%-12345X@PJL JOB\n@PJL EOJ\n\x1B%-12345X",
      "\x1B%-12345X@PJL ENTER LANGUAGE=POSTSCRIPT\n%!PS\n/Times findfont\n",
      "\x1B"
      "E\x1B&l1O\x1B(s0p12h10v0s0b3T\x1B%0A Hello \x0C",
      "xyzzy quux, hmm.",
  };
  for (const std::string& input : inputs) {
    const Outcome o = read(input);
    EXPECT_FALSE(o.summary.heldHpgl()) << input;
    EXPECT_EQ(o.drawn, 0u) << input;
  }
  EXPECT_TRUE(read("IN;").summary.heldHpgl());
  EXPECT_TRUE(read("junk before IN;").summary.heldHpgl());
}

TEST(BadInput, WarningsAreCappedButCounted) {
  std::string input = "IN;";
  for (int i = 0; i < 1000; ++i) input += "PA1073741825,0;";
  const hpgl_test::Played p = hpgl_test::play(input);
  const Lines w = hpgl_test::warnings(p.lines);
  // 100 warnings and the closing notice make 101 lines; the summary counts all 1000 and leaves the
  // notice out.
  ASSERT_EQ(w.size(), 101u);
  EXPECT_EQ(w.back().substr(w.back().find(':') + 2), "further warnings are counted but not shown");
  EXPECT_EQ(p.summary.warnings, 1000u);
}

}  // namespace
