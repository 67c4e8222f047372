// Label stroke text: where characters land for each size, direction, slant, text path, label
// origin and spacing setting, the control codes inside labels, character plot moves, bytes
// without a glyph, hostile settings, and long labels.
#include "label_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "label_font.h"

namespace drawing {
namespace {

constexpr double kTolerance = 1e-6;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Box {
  double minX, minY, maxX, maxY;
};

// The bounding box of strokes[from, to).
Box bounds(const LabelStrokes& strokes, std::size_t from = 0,
           std::size_t to = std::numeric_limits<std::size_t>::max()) {
  Box box{kInfinity, kInfinity, -kInfinity, -kInfinity};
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

// SI 1,1: characters 400 units wide and tall, 600 apart, lines 800 apart.
constexpr double kCm = 400;
const LabelState kCentimetre{.width = kCm, .height = kCm};

// Where the cases start: away from 0 so that a lost origin shows.
constexpr Point2 kStart{1000, 2000};

struct PlacementCase {
  const char* name;
  LabelState state;
  std::string text;
  std::size_t strokes;
  Box box;         // of all strokes, from kStart
  Point2 pen;      // after the label, from kStart
  Point2 newLine;  // the carriage-return point after the label, from kStart
};

TEST(LabelRender, PlacesCharactersForEachSetting) {
  const double r = std::sqrt(0.8), s = std::sqrt(0.2);  // the direction (2, 1) / sqrt 5
  // One case a row or two, not one field a line:
  // clang-format off
  const PlacementCase cases[] = {
      {"one H", kCentimetre, "H", 3, {0, 0, 400, 400}, {600, 0}, {0, 0}},
      {"a taller H", {.width = kCm, .height = 600}, "H", 3, {0, 0, 400, 600}, {600, 0}, {0, 0}},
      {"DI 0,1 turns a quarter", {.width = kCm, .height = kCm, .direction = {0, 1}}, "H", 3,
       {-400, 0, 0, 400}, {0, 600}, {0, 0}},
      {"DI -3,0 turns a half", {.width = kCm, .height = kCm, .direction = {-3, 0}}, "H", 3,
       {-400, -400, 0, 0}, {-600, 0}, {0, 0}},
      {"direction (2, 1), not a unit vector", {.width = kCm, .height = kCm, .direction = {2, 1}},
       "H", 3, {-400 * s, 0, 400 * r, 400 * (r + s)}, {600 * r, 600 * s}, {0, 0}},
      {"SL 1 leans by the height", {.width = kCm, .height = kCm, .slant = 1}, "H", 3,
       {0, 0, 800, 400}, {600, 0}, {0, 0}},
      {"SL -0.5 leans back", {.width = kCm, .height = kCm, .slant = -0.5}, "H", 3,
       {-200, 0, 400, 400}, {600, 0}, {0, 0}},
      {"a negative width runs right to left", {.width = -kCm, .height = kCm}, "HH", 6,
       {-1000, 0, 0, 400}, {-1200, 0}, {0, 0}},
      {"a negative height turns the label over", {.width = kCm, .height = -kCm}, "H\r\nH", 6,
       {0, -400, 400, 800}, {600, 800}, {0, 800}},
      {"ES 1,0.5 adds a space and half a line",
       {.width = kCm, .height = kCm, .extraSpace = 1, .extraLine = 0.5}, "HH\r\nH", 9,
       {0, -1200, 1600, 400}, {1200, -1200}, {0, -1200}},
      {"ES -0.5 takes half a space", {.width = kCm, .height = kCm, .extraSpace = -0.5}, "HH", 6,
       {0, 0, 700, 400}, {600, 0}, {0, 0}},
      {"DV 1 stacks down", {.width = kCm, .height = kCm, .textPath = 1}, "HH", 6,
       {0, -800, 400, 400}, {0, -1600}, {0, 0}},
      {"DV 1 feeds lines to the left", {.width = kCm, .height = kCm, .textPath = 1}, "H\nH", 6,
       {-600, -800, 400, 400}, {-600, -1600}, {-600, 0}},
      {"DV 2 runs left", {.width = kCm, .height = kCm, .textPath = 2}, "HH", 6,
       {-600, 0, 400, 400}, {-1200, 0}, {0, 0}},
      {"DV 3 stacks up", {.width = kCm, .height = kCm, .textPath = 3}, "HH", 6,
       {0, 0, 400, 1200}, {0, 1600}, {0, 0}},
      {"DV 3 feeds lines to the right", {.width = kCm, .height = kCm, .textPath = 3}, "H\nH", 6,
       {0, 0, 1000, 1200}, {600, 1600}, {600, 0}},
      {"DV 0,1 feeds lines up", {.width = kCm, .height = kCm, .lineFeedUp = true}, "H\r\nH", 6,
       {0, 0, 400, 1200}, {600, 800}, {0, 800}},
      {"BS strikes over", kCentimetre, "H\bH", 6, {0, 0, 400, 400}, {600, 0}, {0, 0}},
      {"HT goes back half a space", kCentimetre, "H\tH", 6, {0, 0, 700, 400}, {900, 0}, {0, 0}},
      {"LF keeps the column", kCentimetre, "H\nH", 6, {0, -800, 1000, 400}, {1200, -800},
       {0, -800}},
      {"VT goes up a line", kCentimetre, "H\vH", 6, {0, 0, 1000, 1200}, {1200, 800}, {0, 800}},
      {"CR LF starts the next line", kCentimetre, "HH\r\nH", 9, {0, -800, 1000, 400},
       {600, -800}, {0, -800}},
      {"LF CR too", kCentimetre, "HH\n\rH", 9, {0, -800, 1000, 400}, {600, -800}, {0, -800}},
      {"CR alone returns to the start", kCentimetre, "HH\rH", 9, {0, 0, 1000, 400}, {600, 0},
       {0, 0}},
      {"control codes, SO, SI and DEL move nothing", kCentimetre, "\x01\x0e\x0fH\x7f\x1b", 3,
       {0, 0, 400, 400}, {600, 0}, {0, 0}},
      {"space and no-break space are blank cells", kCentimetre, " \xa0H", 3,
       {1200, 0, 1600, 400}, {1800, 0}, {0, 0}},
      {"a byte without a glyph is a box", kCentimetre, "\xe9", 1, {0, 0, 400, 400}, {600, 0},
       {0, 0}},
      {"bytes without glyphs keep the label's length", kCentimetre, "\xc3\xa9H", 5,
       {0, 0, 1600, 400}, {1800, 0}, {0, 0}},
  };
  // clang-format on
  for (const PlacementCase& c : cases) {
    LabelCursor cursor{kStart, kStart};
    const LabelStrokes strokes = renderLabel(c.state, c.text, cursor);
    EXPECT_EQ(strokes.size(), c.strokes) << c.name;
    const Box want = shifted(c.box, kStart);
    EXPECT_TRUE(near(bounds(strokes), want))
        << c.name << ": strokes in " << show(bounds(strokes)) << ", want " << show(want);
    const Point2 pen = kStart + c.pen, newLine = kStart + c.newLine;
    EXPECT_TRUE(near(cursor.pen, pen))
        << c.name << ": pen at " << show(cursor.pen) << ", want " << show(pen);
    EXPECT_TRUE(near(cursor.carriageReturn, newLine))
        << c.name << ": carriage return at " << show(cursor.carriageReturn) << ", want "
        << show(newLine);
  }
}

// "HH" is 1000 units long (two cells of 600 less the space after the second H) and 400 tall:
// the label origin moves it by half or all of that, and 11 to 19 by half a character (200)
// more, away from the pen.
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
      {18, {-1200, -200}}, {19, {-1200, -600}}, {21, {0, 0}},       {0, {0, 0}},
      {10, {0, 0}},        {20, {0, 0}},        {-5, {0, 0}},
  };
  for (const OriginCase& c : cases) {
    LabelState state = kCentimetre;
    state.origin = c.origin;
    LabelCursor cursor{kStart, kStart};
    const LabelStrokes strokes = renderLabel(state, "HH", cursor);
    const Point2 corner = kStart + c.corner;
    const Box want{corner.x, corner.y, corner.x + 1000, corner.y + 400};
    EXPECT_TRUE(near(bounds(strokes), want))
        << "LO" << c.origin << ": strokes in " << show(bounds(strokes)) << ", want " << show(want);
    // The pen ends where a third character would start; the carriage-return point stays.
    const Point2 next{corner.x + 1200, corner.y};
    EXPECT_TRUE(near(cursor.pen, next))
        << "LO" << c.origin << ": pen at " << show(cursor.pen) << ", want " << show(next);
    EXPECT_TRUE(near(cursor.carriageReturn, kStart))
        << "LO" << c.origin << ": " << show(cursor.carriageReturn);
  }
}

// Each line of a label is placed on its own, from where it begins, by the cells it holds.
TEST(LabelRender, PlacesEachLineForTheOrigin) {
  struct LineCase {
    const char* name;
    LabelState state;
    std::string text;
    std::size_t from;  // the first stroke of the part checked
    Box box;           // where that part is drawn, from the pen
  };
  // One case a row or two, not one field a line:
  // clang-format off
  const LineCase cases[] = {
      {"LO 7: every line ends at the pen's column", {.width = kCm, .height = kCm, .origin = 7},
       "HH\r\nH", 6, {-400, -800, 0, -400}},
      {"LO 5: every line centred", {.width = kCm, .height = kCm, .origin = 5}, "HHH\r\nH", 9,
       {-200, -1000, 200, -600}},
      {"LO 4 along DI 0,1", {.width = kCm, .height = kCm, .direction = {0, 1}, .origin = 4},
       "HH", 0, {-400, -500, 0, 500}},
      {"LO 6 with a backspace inside: its cells", {.width = kCm, .height = kCm, .origin = 6},
       "HH\bH", 0, {-500, -400, 500, 0}},
      {"LO 7 with HT inside: half a space back", {.width = kCm, .height = kCm, .origin = 7},
       "HH\tH", 0, {-1300, 0, 0, 400}},
      {"LO 9 with a trailing space: counted", {.width = kCm, .height = kCm, .origin = 9}, "H ",
       0, {-1000, -400, -600, 0}},
      {"LO 7 of mirrored text: mirrored too", {.width = -kCm, .height = kCm, .origin = 7}, "HH",
       0, {0, 0, 1000, 400}},
      {"LO 3 of a stack: hangs from the pen",
       {.width = kCm, .height = kCm, .origin = 3, .textPath = 1}, "HH", 0, {0, -1200, 400, 0}},
      {"LO 2 of a stack: centred on it",
       {.width = kCm, .height = kCm, .origin = 2, .textPath = 1}, "HH", 0, {0, -600, 400, 600}},
      {"LO 7 of a leftward path: its first cell ends at the pen",
       {.width = kCm, .height = kCm, .origin = 7, .textPath = 2}, "HH", 0, {-1000, 0, 0, 400}},
  };
  // clang-format on
  for (const LineCase& c : cases) {
    LabelCursor cursor{kStart, kStart};
    const LabelStrokes strokes = renderLabel(c.state, c.text, cursor);
    const Box want = shifted(c.box, kStart);
    EXPECT_TRUE(near(bounds(strokes, c.from), want))
        << c.name << ": drawn in " << show(bounds(strokes, c.from)) << ", want " << show(want);
  }
}

// Glyphs come from the font table exactly: '!' of Roman simplex is the strokes (0,-12)-(0,2)
// and the dot (0,7) (-1,8) (0,9) (1,8) (0,7). With characters 700 by 1050 a Hershey unit is 50
// plotter units both ways, x counted from the middle of the character (350) and y up from
// y = 9.
TEST(LabelRender, DrawsTheGlyphOfTheFont) {
  LabelState state;
  state.width = 700;
  state.height = 1050;
  LabelCursor cursor{};
  const LabelStrokes strokes = renderLabel(state, "!", cursor);
  const std::vector<std::vector<Point2>> want = {
      {{350, 1050}, {350, 350}},
      {{350, 100}, {300, 50}, {350, 0}, {400, 50}, {350, 100}},
  };
  ASSERT_EQ(strokes.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(strokes[i].size(), want[i].size()) << "stroke " << i;
    for (std::size_t j = 0; j < want[i].size(); ++j) {
      EXPECT_TRUE(near(strokes[i][j], want[i][j]))
          << "stroke " << i << " point " << j << ": " << show(strokes[i][j]);
    }
  }
}

// Every printable character draws something within half a character of its cell, and no
// glyph is beyond the per-byte bound.
TEST(LabelRender, EveryPrintableCharacterDrawsAroundItsCell) {
  const LabelState state = kCentimetre;
  EXPECT_LE(kRomanSimplexFont.maxGlyphPoints, kLabelFontMaxGlyphPoints);
  ASSERT_EQ(kRomanSimplexFont.firstCode, 32);
  ASSERT_EQ(kRomanSimplexFont.glyphCount, 96);
  for (int code = 32; code <= 126; ++code) {
    const std::string text(1, static_cast<char>(code));
    LabelCursor cursor{};
    const LabelStrokes strokes = renderLabel(state, text, cursor);
    EXPECT_TRUE(near(cursor.pen, {600, 0})) << "code " << code << ": pen at " << show(cursor.pen);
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
    LabelState state = kCentimetre;
    state.origin = origin;
    LabelCursor cursor{kStart, {-7, 3}};
    EXPECT_TRUE(renderLabel(state, "", cursor).empty()) << "LO" << origin;
    EXPECT_TRUE(near(cursor.pen, kStart)) << "LO" << origin << ": pen at " << show(cursor.pen);
    EXPECT_TRUE(near(cursor.carriageReturn, {-7, 3}))
        << "LO" << origin << ": " << show(cursor.carriageReturn);
  }
}

// A label of 100,000 characters: linear work, and the same strokes whether drawn whole or in
// pieces of at most kMaxLabelPiece bytes.
TEST(LabelRender, LongLabelsAreLinearAndCanComeInPieces) {
  const LabelState state = kCentimetre;
  const std::string text(100000, 'H');
  LabelCursor cursor{};
  const LabelStrokes whole = renderLabel(state, text, cursor);
  EXPECT_EQ(whole.size(), 3 * text.size());
  EXPECT_TRUE(near(cursor.pen, {600.0 * text.size(), 0})) << show(cursor.pen);

  LabelCursor pieceCursor{};
  LabelStrokes pieces;
  for (std::size_t at = 0; at < text.size(); at += kMaxLabelPiece) {
    LabelStrokes part =
        renderLabel(state, std::string_view(text).substr(at, kMaxLabelPiece), pieceCursor);
    pieces.insert(pieces.end(), part.begin(), part.end());
  }
  ASSERT_EQ(pieces.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    ASSERT_TRUE(pieces[i] == whole[i]) << "stroke " << i << " starts at " << show(pieces[i][0])
                                       << ", whole at " << show(whole[i][0]);
  }
  EXPECT_TRUE(pieceCursor.pen == cursor.pen) << show(pieceCursor.pen);
}

TEST(LabelRender, EveryByteValueStaysWithinTheBound) {
  std::string text;
  for (int round = 0; round < 100; ++round) {
    for (int code = 0; code < 256; ++code) text += static_cast<char>(code);
  }
  for (int origin : {1, 5, 19}) {
    LabelState state = kCentimetre;
    state.origin = origin;
    state.slant = 0.3;
    LabelCursor cursor{};
    const LabelStrokes strokes = renderLabel(state, text, cursor);
    std::size_t points = 0;
    bool finite = true;
    for (const std::vector<Point2>& stroke : strokes) {
      EXPECT_FALSE(stroke.empty());
      points += stroke.size();
      for (const Point2& p : stroke) finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    }
    EXPECT_LE(points, text.size() * kLabelFontMaxGlyphPoints) << "LO" << origin;
    EXPECT_TRUE(finite) << "LO" << origin;
  }
}

TEST(LabelRender, HostileSettingsAreClampedOrDefaulted) {
  struct HostileCase {
    const char* name;
    LabelState state;
    std::size_t strokes;
    Box box;  // of "H" drawn from (0, 0)
    Point2 pen;
  };
  const Box nothing{kInfinity, kInfinity, -kInfinity, -kInfinity};
  // One case a row or two, not one field a line:
  // clang-format off
  const HostileCase cases[] = {
      {"NaN size: the default", {.width = kNaN, .height = kNaN}, 3, {0, 0, 74.8, 107.6},
       {112.2, 0}},
      {"an infinite width: the default", {.width = kInfinity, .height = kCm}, 3,
       {0, 0, 74.8, 400}, {112.2, 0}},
      {"a size whose spacing overflows: nothing", {.width = 1.5e308, .height = kCm}, 0, nothing,
       {0, 0}},
      {"direction 0,0: along x", {.width = kCm, .height = kCm, .direction = {0, 0}}, 3,
       {0, 0, 400, 400}, {600, 0}},
      {"NaN direction: along x", {.width = kCm, .height = kCm, .direction = {kNaN, 1}}, 3,
       {0, 0, 400, 400}, {600, 0}},
      {"NaN slant and extra space: none",
       {.width = kCm, .height = kCm, .slant = kNaN, .extraSpace = kNaN, .extraLine = kNaN}, 3,
       {0, 0, 400, 400}, {600, 0}},
      {"an infinite slant: 32767", {.width = kCm, .height = kCm, .slant = kInfinity}, 3,
       {0, 0, 400 * 32767.0 + 400, 400}, {600, 0}},
      {"size 0: nothing drawn, nothing moves", {.width = 0, .height = 0}, 0, nothing, {0, 0}},
      {"text path 7: along the direction", {.width = kCm, .height = kCm, .textPath = 7}, 3,
       {0, 0, 400, 400}, {600, 0}},
  };
  // clang-format on
  for (const HostileCase& c : cases) {
    LabelCursor cursor{};
    const LabelStrokes strokes = renderLabel(c.state, "H", cursor);
    EXPECT_EQ(strokes.size(), c.strokes) << c.name;
    if (!strokes.empty()) {
      EXPECT_TRUE(near(bounds(strokes), c.box))
          << c.name << ": strokes in " << show(bounds(strokes)) << ", want " << show(c.box);
    }
    EXPECT_TRUE(near(cursor.pen, c.pen)) << c.name << ": pen at " << show(cursor.pen);
  }

  // A pen that is not a number draws nothing; a carriage-return point that is not one is the
  // pen.
  LabelCursor lost{{kNaN, 0}, {0, 0}};
  EXPECT_TRUE(renderLabel(kCentimetre, "HH", lost).empty());
  EXPECT_TRUE(std::isnan(lost.pen.x));
  LabelCursor noReturn{{100, 0}, {kNaN, kNaN}};
  renderLabel(kCentimetre, "H\rH", noReturn);
  EXPECT_TRUE(near(noReturn.pen, {700, 0})) << show(noReturn.pen);
  EXPECT_TRUE(near(noReturn.carriageReturn, {100, 0})) << show(noReturn.carriageReturn);
}

TEST(LabelRender, CharacterCellMovesBySpacesAndLines) {
  struct MoveCase {
    const char* name;
    LabelState state;
    double spaces, lines;  // CP's lines: positive is up, toward the characters' tops
    Point2 pen, newLine;   // after the move, from pen (300, 0) and carriage return (-500, 0)
  };
  // One case a row or two, not one field a line:
  // clang-format off
  const MoveCase cases[] = {
      {"2 spaces right, a line up", kCentimetre, 2, 1, {1500, 800}, {-500, 800}},
      {"a line down", kCentimetre, 0, -1, {300, -800}, {-500, -800}},
      {"1.5 spaces left", kCentimetre, -1.5, 0, {-600, 0}, {-500, 0}},
      {"with ES 1,1", {.width = kCm, .height = kCm, .extraSpace = 1, .extraLine = 1}, 1, -1,
       {1500, -1600}, {-500, -1600}},
      {"along DI 0,1: spaces up, lines down to the right",
       {.width = kCm, .height = kCm, .direction = {0, 1}}, 1, -1, {1100, 600}, {1100, 0}},
      {"along DV 1: spaces down, lines down to the left",
       {.width = kCm, .height = kCm, .textPath = 1}, 1, -1, {-300, -800}, {-300, 0}},
      {"NaN: no move", kCentimetre, kNaN, 1, {300, 0}, {-500, 0}},
  };
  // clang-format on
  for (const MoveCase& c : cases) {
    LabelCursor cursor{{300, 0}, {-500, 0}};
    moveByCharacterCells(c.state, c.spaces, c.lines, cursor);
    EXPECT_TRUE(near(cursor.pen, c.pen)) << c.name << ": pen at " << show(cursor.pen);
    EXPECT_TRUE(near(cursor.carriageReturn, c.newLine))
        << c.name << ": carriage return at " << show(cursor.carriageReturn);
  }

  // Without lines the carriage-return point stays, even off the pen's line.
  LabelCursor cursor{{300, 100}, {-500, 0}};
  moveByCharacterCells(kCentimetre, 2, 0, cursor);
  EXPECT_TRUE(near(cursor.pen, {1500, 100})) << show(cursor.pen);
  EXPECT_TRUE(near(cursor.carriageReturn, {-500, 0})) << show(cursor.carriageReturn);
}

}  // namespace
}  // namespace drawing
