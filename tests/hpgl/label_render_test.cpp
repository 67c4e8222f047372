// Label stroke text: where characters land for each size, direction, slant, label origin and
// spacing setting, the control codes inside labels, character plot moves, bytes without a
// glyph, hostile settings, and long labels.
#include "label_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "label_font.h"

namespace hpgl {
namespace {

constexpr double kTolerance = 1e-6;

struct Box {
  double minX, minY, maxX, maxY;
};

// The bounding box of strokes[from, to).
Box bounds(const std::vector<Stroke>& strokes, std::size_t from = 0,
           std::size_t to = std::numeric_limits<std::size_t>::max()) {
  Box box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (std::size_t i = from; i < strokes.size() && i < to; ++i) {
    for (const Point2& p : strokes[i]) {
      box.minX = std::min(box.minX, p.x);
      box.minY = std::min(box.minY, p.y);
      box.maxX = std::max(box.maxX, p.x);
      box.maxY = std::max(box.maxY, p.y);
    }
  }
  return box;
}

std::string show(const Box& b) {
  std::ostringstream s;
  s << "(" << b.minX << ", " << b.minY << ")-(" << b.maxX << ", " << b.maxY << ")";
  return s.str();
}

std::string show(const Point2& p) {
  std::ostringstream s;
  s << "(" << p.x << ", " << p.y << ")";
  return s.str();
}

bool near(const Box& a, const Box& b) {
  return std::abs(a.minX - b.minX) < kTolerance && std::abs(a.minY - b.minY) < kTolerance &&
         std::abs(a.maxX - b.maxX) < kTolerance && std::abs(a.maxY - b.maxY) < kTolerance;
}

bool near(const Point2& a, const Point2& b) {
  return std::abs(a.x - b.x) < kTolerance && std::abs(a.y - b.y) < kTolerance;
}

Box shifted(const Box& b, const Point2& by) {
  return {b.minX + by.x, b.minY + by.y, b.maxX + by.x, b.maxY + by.y};
}

Point2 shifted(const Point2& p, const Point2& by) {
  return {p.x + by.x, p.y + by.y};
}

// SI 1,1: characters 400 units wide and tall, 600 apart, lines 800 apart.
LabelState centimetreCharacters() {
  LabelState state;
  state.width = 1;
  state.height = 1;
  return state;
}

// Where every case starts: away from 0 so that a lost origin shows.
constexpr Point2 kStart{1000, 2000};

struct PlacementCase {
  const char* name;
  std::function<void(LabelState&)> set;
  std::string text;
  std::size_t strokes;
  Box box;         // of all strokes, from kStart
  Point2 pen;      // after the label, from kStart
  Point2 newLine;  // the carriage-return point after the label, from kStart
};

void noChange(LabelState&) {}

TEST(LabelRender, PlacesCharactersForEachSetting) {
  const double r = std::sqrt(0.8), s = std::sqrt(0.2);  // DR 1,1 on a 2:1 P1-P2: (2, 1) / sqrt 5
  const PlacementCase cases[] = {
      {"one H at SI 1,1", noChange, "H", 3, {0, 0, 400, 400}, {600, 0}, {0, 0}},
      {"SI 1,1.5",
       [](LabelState& st) { st.height = 1.5; },
       "H",
       3,
       {0, 0, 400, 600},
       {600, 0},
       {0, 0}},
      {"SR 1,2 of a 20000 by 10000 P1-P2",
       [](LabelState& st) {
         st.sizeMode = LabelState::Size::RELATIVE;
         st.width = 1;
         st.height = 2;
         st.p1 = {-5000, 3000};
         st.p2 = {15000, 13000};
       },
       "H",
       3,
       {0, 0, 200, 200},
       {300, 0},
       {0, 0}},
      {"DI 0,1 turns a quarter",
       [](LabelState& st) { st.rise = 1, st.run = 0; },
       "H",
       3,
       {-400, 0, 0, 400},
       {0, 600},
       {0, 0}},
      {"DI -3,0 turns a half",
       [](LabelState& st) { st.run = -3; },
       "H",
       3,
       {-400, -400, 0, 0},
       {-600, 0},
       {0, 0}},
      {"DR 1,1 relative to P1-P2",
       [](LabelState& st) {
         st.directionMode = LabelState::Direction::RELATIVE;
         st.run = 1, st.rise = 1;
         st.p1 = {0, 0};
         st.p2 = {20000, 10000};
       },
       "H",
       3,
       {-400 * s, 0, 400 * r, 400 * (r + s)},
       {600 * r, 600 * s},
       {0, 0}},
      {"SL 1 leans by the height",
       [](LabelState& st) { st.slant = 1; },
       "H",
       3,
       {0, 0, 800, 400},
       {600, 0},
       {0, 0}},
      {"SL -0.5 leans back",
       [](LabelState& st) { st.slant = -0.5; },
       "H",
       3,
       {-200, 0, 400, 400},
       {600, 0},
       {0, 0}},
      {"a negative width runs right to left",
       [](LabelState& st) { st.width = -1; },
       "HH",
       6,
       {-1000, 0, 0, 400},
       {-1200, 0},
       {0, 0}},
      {"a negative height turns characters over",
       [](LabelState& st) { st.height = -1; },
       "H\r\nH",
       6,
       {0, -400, 400, 800},
       {600, 800},
       {0, 800}},
      {"ES 1,0.5 adds a space and half a line",
       [](LabelState& st) { st.extraSpaces = 1, st.extraLines = 0.5; },
       "HH\r\nH",
       9,
       {0, -1200, 1600, 400},
       {1200, -1200},
       {0, -1200}},
      {"ES -0.5 takes half a space",
       [](LabelState& st) { st.extraSpaces = -0.5; },
       "HH",
       6,
       {0, 0, 700, 400},
       {600, 0},
       {0, 0}},
      {"BS strikes over", noChange, "H\bH", 6, {0, 0, 400, 400}, {600, 0}, {0, 0}},
      {"HT goes back half a space", noChange, "H\tH", 6, {0, 0, 700, 400}, {900, 0}, {0, 0}},
      {"LF keeps the column", noChange, "H\nH", 6, {0, -800, 1000, 400}, {1200, -800}, {0, -800}},
      {"VT goes up a line", noChange, "H\vH", 6, {0, 0, 1000, 1200}, {1200, 800}, {0, 800}},
      {"CR LF starts the next line",
       noChange,
       "HH\r\nH",
       9,
       {0, -800, 1000, 400},
       {600, -800},
       {0, -800}},
      {"LF CR too", noChange, "HH\n\rH", 9, {0, -800, 1000, 400}, {600, -800}, {0, -800}},
      {"CR alone returns to the start", noChange, "HH\rH", 9, {0, 0, 1000, 400}, {600, 0}, {0, 0}},
      {"control codes, SO, SI and DEL move nothing",
       noChange,
       "\x01\x0e\x0fH\x7f\x1b",
       3,
       {0, 0, 400, 400},
       {600, 0},
       {0, 0}},
      {"space and no-break space are blank cells",
       noChange,
       " \xa0H",
       3,
       {1200, 0, 1600, 400},
       {1800, 0},
       {0, 0}},
      {"a byte without a glyph is a box", noChange, "\xe9", 1, {0, 0, 400, 400}, {600, 0}, {0, 0}},
      {"bytes without glyphs keep the label's length",
       noChange,
       "\xc3\xa9H",
       5,
       {0, 0, 1600, 400},
       {1800, 0},
       {0, 0}},
  };
  for (const PlacementCase& c : cases) {
    LabelState state = centimetreCharacters();
    c.set(state);
    Point2 pen = kStart, newLine = kStart;
    const std::vector<Stroke> strokes = renderLabel(state, c.text, pen, newLine);
    EXPECT_EQ(strokes.size(), c.strokes) << c.name;
    const Box want = shifted(c.box, kStart);
    EXPECT_TRUE(near(bounds(strokes), want))
        << c.name << ": strokes in " << show(bounds(strokes)) << ", want " << show(want);
    EXPECT_TRUE(near(pen, shifted(c.pen, kStart)))
        << c.name << ": pen at " << show(pen) << ", want " << show(shifted(c.pen, kStart));
    EXPECT_TRUE(near(newLine, shifted(c.newLine, kStart)))
        << c.name << ": carriage return at " << show(newLine) << ", want "
        << show(shifted(c.newLine, kStart));
  }
}

// "HH" at SI 1,1 is 1000 units long (two cells of 600 less the space after the second H) and
// 400 tall: the label origin moves it by half or all of that, and 11 to 19 by half a character
// (200) more, away from the pen.
TEST(LabelRender, PlacesTheLabelForEachOrigin) {
  struct OriginCase {
    int origin;
    Point2 corner;  // the lower left of what is drawn, from the pen
  };
  const OriginCase cases[] = {
      {1, {0, 0}},         {2, {0, -200}},      {3, {0, -400}},     {4, {-500, 0}},
      {5, {-500, -200}},   {6, {-500, -400}},   {7, {-1000, 0}},    {8, {-1000, -200}},
      {9, {-1000, -400}},  {11, {200, 200}},    {12, {200, -200}},  {13, {200, -600}},
      {14, {-500, 200}},   {15, {-500, -200}},  {16, {-500, -600}}, {17, {-1200, 200}},
      {18, {-1200, -200}}, {19, {-1200, -600}}, {0, {0, 0}},        {10, {0, 0}},
      {20, {0, 0}},        {-5, {0, 0}},
  };
  for (const OriginCase& c : cases) {
    LabelState state = centimetreCharacters();
    state.origin = c.origin;
    Point2 pen = kStart, newLine = kStart;
    const std::vector<Stroke> strokes = renderLabel(state, "HH", pen, newLine);
    const Point2 corner = shifted(c.corner, kStart);
    const Box want{corner.x, corner.y, corner.x + 1000, corner.y + 400};
    EXPECT_TRUE(near(bounds(strokes), want))
        << "LO" << c.origin << ": strokes in " << show(bounds(strokes)) << ", want " << show(want);
    // The pen ends where a third character would start; the carriage-return point stays.
    const Point2 next{corner.x + 1200, corner.y};
    EXPECT_TRUE(near(pen, next)) << "LO" << c.origin << ": pen at " << show(pen) << ", want "
                                 << show(next);
    EXPECT_TRUE(near(newLine, kStart)) << "LO" << c.origin << ": " << show(newLine);
  }
}

// Each line of a label is placed on its own, from where it begins.
TEST(LabelRender, PlacesEachLineForTheOrigin) {
  struct LineCase {
    const char* name;
    int origin;
    double run, rise;
    std::string text;
    std::size_t lastFrom;  // the first stroke of the last line
    Box last;              // where the last line is drawn, from the pen
  };
  const LineCase cases[] = {
      {"LO 7: every line ends at the pen's column", 7, 1, 0, "HH\r\nH", 6, {-400, -800, 0, -400}},
      {"LO 5: every line centred", 5, 1, 0, "HHH\r\nH", 9, {-200, -1000, 200, -600}},
      {"LO 4 along DI 0,1", 4, 0, 1, "HH", 0, {-400, -500, 0, 500}},
      {"LO 6 with a backspace inside: its extent", 6, 1, 0, "HH\bH", 0, {-500, -400, 500, 0}},
      {"LO 9 with a trailing space: counted", 9, 1, 0, "H ", 0, {-1000, -400, -600, 0}},
      {"LO 7 with HT inside: half a space back", 7, 1, 0, "HH\tH", 0, {-1300, 0, 0, 400}},
  };
  for (const LineCase& c : cases) {
    LabelState state = centimetreCharacters();
    state.origin = c.origin;
    state.run = c.run;
    state.rise = c.rise;
    Point2 pen = kStart, newLine = kStart;
    const std::vector<Stroke> strokes = renderLabel(state, c.text, pen, newLine);
    const Box want = shifted(c.last, kStart);
    EXPECT_TRUE(near(bounds(strokes, c.lastFrom), want))
        << c.name << ": last line in " << show(bounds(strokes, c.lastFrom)) << ", want "
        << show(want);
  }
}

// Glyphs come from the font table exactly: '!' of Roman simplex is the strokes (0,-12)-(0,2)
// and the dot (0,7) (-1,8) (0,9) (1,8) (0,7). At SI 1.75,2.625 a Hershey unit is 50 plotter
// units both ways, x counted from the middle of the character (350) and y up from y = 9.
TEST(LabelRender, DrawsTheGlyphOfTheFont) {
  LabelState state;
  state.width = 1.75;
  state.height = 2.625;
  Point2 pen{0, 0}, newLine{0, 0};
  const std::vector<Stroke> strokes = renderLabel(state, "!", pen, newLine);
  const std::vector<std::vector<std::pair<double, double>>> want = {
      {{350, 1050}, {350, 350}},
      {{350, 100}, {300, 50}, {350, 0}, {400, 50}, {350, 100}},
  };
  ASSERT_EQ(strokes.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(strokes[i].size(), want[i].size()) << "stroke " << i;
    for (std::size_t j = 0; j < want[i].size(); ++j) {
      EXPECT_TRUE(near(strokes[i][j], {want[i][j].first, want[i][j].second}))
          << "stroke " << i << " point " << j << ": " << show(strokes[i][j]);
    }
  }
}

// Every printable character draws something within a character and a half of its cell, and
// no glyph is beyond the per-byte bound.
TEST(LabelRender, EveryPrintableCharacterDrawsInsideItsCell) {
  const LabelState state = centimetreCharacters();
  EXPECT_LE(kRomanSimplexFont.maxGlyphPoints, kLabelMaxPointsPerByte);
  ASSERT_EQ(kRomanSimplexFont.firstCode, 32);
  ASSERT_EQ(kRomanSimplexFont.glyphCount, 96);
  for (int code = 32; code <= 126; ++code) {
    const std::string text(1, static_cast<char>(code));
    Point2 pen{0, 0}, newLine{0, 0};
    const std::vector<Stroke> strokes = renderLabel(state, text, pen, newLine);
    EXPECT_TRUE(near(pen, {600, 0})) << "code " << code << ": pen at " << show(pen);
    if (code == ' ') {
      EXPECT_TRUE(strokes.empty()) << "the space drew " << strokes.size() << " strokes";
      continue;
    }
    ASSERT_FALSE(strokes.empty()) << "code " << code << " drew nothing";
    const Box box = bounds(strokes);
    EXPECT_TRUE(box.minX >= -200 && box.maxX <= 600 && box.minY >= -200 && box.maxY <= 600)
        << "code " << code << " in " << show(box);
  }
}

TEST(LabelRender, AnEmptyLabelDrawsAndMovesNothing) {
  for (int origin : {1, 5, 13, 19}) {
    LabelState state = centimetreCharacters();
    state.origin = origin;
    Point2 pen = kStart, newLine{-7, 3};
    EXPECT_TRUE(renderLabel(state, "", pen, newLine).empty()) << "LO" << origin;
    EXPECT_TRUE(near(pen, kStart)) << "LO" << origin << ": pen at " << show(pen);
    EXPECT_TRUE(near(newLine, {-7, 3})) << "LO" << origin << ": " << show(newLine);
  }
}

// A label of 100,000 characters: linear work, every point bounded, and the same strokes
// whether drawn whole or in pieces.
TEST(LabelRender, LongLabelsAreLinearAndCanComeInPieces) {
  const LabelState state = centimetreCharacters();
  const std::string text(100000, 'H');
  Point2 pen{0, 0}, newLine{0, 0};
  const std::vector<Stroke> whole = renderLabel(state, text, pen, newLine);
  EXPECT_EQ(whole.size(), 3 * text.size());
  EXPECT_TRUE(near(pen, {600.0 * text.size(), 0})) << show(pen);

  Point2 piecePen{0, 0}, pieceNewLine{0, 0};
  std::vector<Stroke> pieces;
  for (std::size_t at = 0; at < text.size(); at += 33333) {
    std::vector<Stroke> part =
        renderLabel(state, std::string_view(text).substr(at, 33333), piecePen, pieceNewLine);
    pieces.insert(pieces.end(), part.begin(), part.end());
  }
  ASSERT_EQ(pieces.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    ASSERT_EQ(pieces[i].size(), whole[i].size()) << "stroke " << i;
    for (std::size_t j = 0; j < whole[i].size(); ++j) {
      ASSERT_TRUE(pieces[i][j].x == whole[i][j].x && pieces[i][j].y == whole[i][j].y)
          << "stroke " << i << " point " << j << ": " << show(pieces[i][j]) << " against "
          << show(whole[i][j]);
    }
  }
  EXPECT_TRUE(piecePen.x == pen.x && piecePen.y == pen.y) << show(piecePen);
}

TEST(LabelRender, EveryByteValueStaysWithinTheBound) {
  std::string text;
  for (int round = 0; round < 100; ++round) {
    for (int code = 0; code < 256; ++code) text += static_cast<char>(code);
  }
  for (int origin : {1, 5, 19}) {
    LabelState state = centimetreCharacters();
    state.origin = origin;
    state.slant = 0.3;
    Point2 pen{0, 0}, newLine{0, 0};
    const std::vector<Stroke> strokes = renderLabel(state, text, pen, newLine);
    std::size_t points = 0;
    bool finite = true;
    for (const Stroke& stroke : strokes) {
      EXPECT_FALSE(stroke.empty());
      points += stroke.size();
      for (const Point2& p : stroke) finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    }
    EXPECT_LE(points, text.size() * kLabelMaxPointsPerByte) << "LO" << origin;
    EXPECT_TRUE(finite) << "LO" << origin;
  }
}

TEST(LabelRender, HostileSettingsAreClampedOrDefaulted) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct HostileCase {
    const char* name;
    std::function<void(LabelState&)> set;
    std::size_t strokes;
    Box box;  // of "H" drawn from (0, 0)
    Point2 pen;
  };
  const HostileCase cases[] = {
      {"NaN size: the default",
       [&](LabelState& st) { st.width = st.height = nan; },
       3,
       {0, 0, 114, 150},
       {171, 0}},
      {"an infinite height: 32767 cm",
       [&](LabelState& st) { st.height = inf; },
       3,
       {0, 0, 400, 32767 * 400.0},
       {600, 0}},
      {"DI 0,0: along x",
       [](LabelState& st) { st.run = st.rise = 0; },
       3,
       {0, 0, 400, 400},
       {600, 0}},
      {"NaN direction: along x",
       [&](LabelState& st) { st.run = st.rise = nan; },
       3,
       {0, 0, 400, 400},
       {600, 0}},
      {"DR with P1 = P2: along x",
       [](LabelState& st) {
         st.directionMode = LabelState::Direction::RELATIVE;
         st.p2 = st.p1;
       },
       3,
       {0, 0, 400, 400},
       {600, 0}},
      {"SR with P1 = P2: nothing to draw",
       [](LabelState& st) {
         st.sizeMode = LabelState::Size::RELATIVE;
         st.p2 = st.p1;
       },
       0,
       {INFINITY, INFINITY, -INFINITY, -INFINITY},
       {0, 0}},
      {"SR with an infinite P2: nothing to draw",
       [&](LabelState& st) {
         st.sizeMode = LabelState::Size::RELATIVE;
         st.p2 = {inf, inf};
       },
       0,
       {INFINITY, INFINITY, -INFINITY, -INFINITY},
       {0, 0}},
      {"NaN slant and extra space: none",
       [&](LabelState& st) { st.slant = st.extraSpaces = nan; },
       3,
       {0, 0, 400, 400},
       {600, 0}},
  };
  for (const HostileCase& c : cases) {
    LabelState state = centimetreCharacters();
    c.set(state);
    Point2 pen{0, 0}, newLine{0, 0};
    const std::vector<Stroke> strokes = renderLabel(state, "H", pen, newLine);
    EXPECT_EQ(strokes.size(), c.strokes) << c.name;
    if (!strokes.empty()) {
      EXPECT_TRUE(near(bounds(strokes), c.box))
          << c.name << ": strokes in " << show(bounds(strokes)) << ", want " << show(c.box);
    }
    EXPECT_TRUE(near(pen, c.pen)) << c.name << ": pen at " << show(pen);
  }

  // A pen that is not a number draws nothing; a carriage-return point that is not one is
  // the pen.
  LabelState state = centimetreCharacters();
  Point2 lost{nan, 0}, newLine{0, 0};
  EXPECT_TRUE(renderLabel(state, "HH", lost, newLine).empty());
  EXPECT_TRUE(std::isnan(lost.x));
  Point2 pen{100, 0}, noReturn{nan, nan};
  renderLabel(state, "H\rH", pen, noReturn);
  EXPECT_TRUE(near(pen, {700, 0})) << show(pen);
  EXPECT_TRUE(near(noReturn, {100, 0})) << show(noReturn);
}

TEST(LabelRender, CharacterPlotMovesBySpacesAndLines) {
  struct PlotCase {
    const char* name;
    std::function<void(LabelState&)> set;
    double spaces, lines;
    Point2 pen, newLine;  // after the move, from pen (300, 0) and carriage return (-500, 0)
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const PlotCase cases[] = {
      {"CP 2,1: right and up", noChange, 2, 1, {1500, 800}, {-500, 800}},
      {"CP 0,-1: a line down", noChange, 0, -1, {300, -800}, {-500, -800}},
      {"CP -1.5,0: the carriage return stays", noChange, -1.5, 0, {-600, 0}, {-500, 0}},
      {"CP with ES 1,1",
       [](LabelState& st) { st.extraSpaces = st.extraLines = 1; },
       1,
       -1,
       {1500, -1600},
       {-500, -1600}},
      {"CP along DI 0,1: spaces up, lines to the right for down",
       [](LabelState& st) { st.run = 0, st.rise = 1; },
       1,
       -1,
       {1100, 600},
       {1100, 0}},
      {"CP NaN: no move", noChange, nan, 1, {300, 0}, {-500, 0}},
  };
  for (const PlotCase& c : cases) {
    LabelState state = centimetreCharacters();
    c.set(state);
    Point2 pen{300, 0}, newLine{-500, 0};
    characterPlot(state, c.spaces, c.lines, pen, newLine);
    EXPECT_TRUE(near(pen, c.pen)) << c.name << ": pen at " << show(pen);
    EXPECT_TRUE(near(newLine, c.newLine)) << c.name << ": carriage return at " << show(newLine);
  }

  // CP without parameters: to the carriage-return point, a line down.
  LabelState state = centimetreCharacters();
  Point2 pen{300, 0}, newLine{-500, 0};
  characterPlotNewLine(state, pen, newLine);
  EXPECT_TRUE(near(pen, {-500, -800})) << show(pen);
  EXPECT_TRUE(near(newLine, {-500, -800})) << show(newLine);
}

}  // namespace
}  // namespace hpgl
