// Labels drawn as a plotter's stick font draws them, in Hershey Roman simplex.
//
// Character cells: each printable byte takes one cell at a fixed pitch. Along the text path a
// cell is 1.5 character widths (ES adds spaces of that size), across it a line is 2 cap
// heights (ES adds lines); a vertical path (DV 1, 3) stacks characters a line apart and feeds
// lines a space across. A glyph is scaled so that an H is exactly one character width wide and
// one cap height tall, standing on the baseline at the character origin (where the baseline
// meets the cell's left edge), leant by SL and turned to the label direction.
//
// Bytes:
//   32 to 126   the font's glyphs (32, the space, only moves on); 160, no-break space, too
//   128 to 255  no glyph: an open box one character width by one cap height, spaced as a
//               character, so that unknown text stays visible and keeps its length
//   BS (8)      back one space          HT (9)  back half a space
//   LF (10)     a line feed             VT (11) a line feed backwards (one line up)
//   CR (13)     to the carriage-return point
//   SO (14), SI (15), other codes below 32, and 127: nothing moves. Every character set is
//               drawn with the same ASCII glyphs, so SO and SI change nothing to see.
// LF and VT move the carriage-return point with the pen.
//
// Label origin: every line of a label (the text before, between and after CR, LF and VT) is
// placed as a label of its own from where the pen is when the line begins. Its cells are
// measured first, then the line moves so that the pen is at its start, centre or end and at
// its baseline, middle or top; 11 to 19 move it half a width and half a cap height further
// away from the pen. Origin 1 moves nothing, so a label handed over in pieces comes out as if
// whole. After the label the pen is the origin of the next character cell, as drawn: with
// another origin a following label is placed from there again.
//
// Bounds: the work and the points are linear in the text, at most kLabelFontMaxGlyphPoints
// points a byte. A pen that is not finite draws nothing; a stroke that would reach beyond the
// range of double is left out.
#include "label_render.h"

#include <algorithm>
#include <cmath>

#include "label_font.h"
#include "label_frame.h"

namespace drawing {
namespace {

// The bytes that labels give a meaning other than a character.
enum : unsigned char {
  BS = 0x08,
  HT = 0x09,
  LF = 0x0A,
  VT = 0x0B,
  CR = 0x0D,
  SPACE = 0x20,
  DEL = 0x7F,
  NO_BREAK_SPACE = 0xA0,
};

// The Roman Hershey fonts' measures: an H spans x = -7..7 and y = -12..9, y growing downward
// from the cap line to the baseline.
constexpr double kGlyphWidth = 14;
constexpr double kGlyphCapHeight = 21;
constexpr double kGlyphBaseline = 9;

enum class Kind {
  GLYPH,            // a character of the font
  BLANK,            // a cell with nothing in it: the space
  BOX,              // a cell for a byte the font has no glyph for
  BACK_SPACE,       // BS
  HALF_BACK_SPACE,  // HT
  LINE_DOWN,        // LF
  LINE_UP,          // VT
  RETURN,           // CR
  NOTHING,          // any other control code, DEL, SO, SI
};

Kind kindOf(unsigned char c) {
  switch (c) {
    case BS:
      return Kind::BACK_SPACE;
    case HT:
      return Kind::HALF_BACK_SPACE;
    case LF:
      return Kind::LINE_DOWN;
    case VT:
      return Kind::LINE_UP;
    case CR:
      return Kind::RETURN;
    case SPACE:
    case NO_BREAK_SPACE:
      return Kind::BLANK;
    default:
      break;
  }
  if (c < SPACE || c == DEL) return Kind::NOTHING;
  if (c > DEL) return Kind::BOX;
  return Kind::GLYPH;
}

bool isCell(Kind kind) {
  return kind == Kind::GLYPH || kind == Kind::BLANK || kind == Kind::BOX;
}

bool endsLine(Kind kind) {
  return kind == Kind::LINE_DOWN || kind == Kind::LINE_UP || kind == Kind::RETURN;
}

bool isFinite(const Point2& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

double dot(const Point2& a, const Point2& b) {
  return a.x * b.x + a.y * b.y;
}

// Draws character cells in a frame, appending the strokes.
class CellWriter {
 public:
  CellWriter(const LabelFrame& frame, LabelStrokes& strokes)
      : frame_(frame), strokes_(strokes), visible_(frame.width != 0 || frame.height != 0) {}

  void glyph(const Point2& origin, const LabelFont& font, const LabelGlyph& glyph) {
    if (!visible_) return;
    if (glyph.count > kLabelFontMaxGlyphPoints) return box(origin);
    const double scaleX = frame_.width / kGlyphWidth;
    const double scaleY = frame_.height / kGlyphCapHeight;
    std::vector<Point2> stroke;
    for (std::size_t i = 0; i < glyph.count; ++i) {
      const LabelFontPoint& v = font.points[glyph.first + i];
      if (v.x == kLabelFontPenUp) {
        finish(stroke);
        continue;
      }
      stroke.push_back(
          at(origin, frame_.width / 2 + v.x * scaleX, (kGlyphBaseline - v.y) * scaleY));
    }
    finish(stroke);
  }

  // An open box, one character width by one cap height.
  void box(const Point2& origin) {
    if (!visible_) return;
    const double w = frame_.width;
    const double h = frame_.height;
    std::vector<Point2> stroke = {at(origin, 0, 0), at(origin, w, 0), at(origin, w, h),
                                  at(origin, 0, h), at(origin, 0, 0)};
    finish(stroke);
  }

 private:
  // The point (x, y) of the glyph frame at `origin`, leant by the slant.
  Point2 at(const Point2& origin, double x, double y) const {
    return origin + frame_.along * (x + frame_.slant * y) + frame_.up * y;
  }

  // Keeps a stroke unless a coordinate ran beyond double range; leaves `stroke` empty.
  void finish(std::vector<Point2>& stroke) {
    if (!stroke.empty() && std::all_of(stroke.begin(), stroke.end(), isFinite)) {
      strokes_.push_back(std::move(stroke));
    }
    stroke.clear();
  }

  const LabelFrame& frame_;
  LabelStrokes& strokes_;
  bool visible_;
};

// Where the pen starts a line that begins at `reference`, for the label origin: the line's
// character cells are measured on the label's own right and top axes (a cell covers
// 0..|width| by 0..|height| from its origin, wherever BS and HT put it), then the line is
// moved so that the pen is at its start, centre or end and at its baseline, middle or top;
// 11 to 19 then move it half a width and half a height further away. A line without cells
// stays where it is.
Point2 lineStart(const LabelFrame& frame, int origin, std::string_view line,
                 const Point2& reference) {
  const double w = std::fabs(frame.width);
  const double h = std::fabs(frame.height);
  const double stepRight = dot(frame.step, frame.right);
  const double stepTop = dot(frame.step, frame.top);
  double right = 0, top = 0;  // the pen, from the reference
  double lowRight = INFINITY, highRight = -INFINITY, lowTop = INFINITY, highTop = -INFINITY;
  for (unsigned char c : line) {
    const Kind kind = kindOf(c);
    if (isCell(kind)) {
      lowRight = std::min(lowRight, right);
      highRight = std::max(highRight, right + w);
      lowTop = std::min(lowTop, top);
      highTop = std::max(highTop, top + h);
    }
    const double back = kind == Kind::BACK_SPACE ? -1 : kind == Kind::HALF_BACK_SPACE ? -0.5 : 0;
    const double forward = isCell(kind) ? 1 : back;
    right += forward * stepRight;
    top += forward * stepTop;
  }
  if (lowRight > highRight) return reference;

  const bool setOff = origin >= 11 && origin <= 19;
  if (setOff) origin -= 10;
  if (origin < 1 || origin > 9) origin = 1;
  const int column = (origin - 1) / 3;  // start, centre, end
  const int row = (origin - 1) % 3;     // baseline, middle, top
  double moveRight = column == 0 ? 0 : column == 1 ? -(lowRight + highRight) / 2 : -highRight;
  double moveTop = row == 0 ? 0 : row == 1 ? -(lowTop + highTop) / 2 : -highTop;
  if (setOff) {
    static constexpr double kSetOff[3] = {0.5, 0, -0.5};
    moveRight += kSetOff[column] * w;
    moveTop += kSetOff[row] * h;
  }
  return reference + frame.right * moveRight + frame.top * moveTop;
}

}  // namespace

LabelStrokes renderLabel(const LabelState& state, std::string_view text, LabelCursor& cursor) {
  LabelStrokes strokes;
  if (!isFinite(cursor.pen)) return strokes;
  if (!isFinite(cursor.carriageReturn)) cursor.carriageReturn = cursor.pen;
  const LabelCursor start = cursor;

  const LabelFrame frame = labelFrame(state);
  const LabelFont& font = kRomanSimplexFont;
  CellWriter writer(frame, strokes);

  std::size_t lineBegin = 0;
  while (true) {
    std::size_t lineEnd = lineBegin;
    while (lineEnd < text.size() && !endsLine(kindOf(text[lineEnd]))) ++lineEnd;
    const std::string_view line = text.substr(lineBegin, lineEnd - lineBegin);
    Point2 at = lineStart(frame, state.origin, line, cursor.pen);
    for (unsigned char c : line) {
      switch (kindOf(c)) {
        case Kind::GLYPH:
          if (const LabelGlyph* glyph = findGlyph(font, c)) {
            writer.glyph(at, font, *glyph);
          } else {
            writer.box(at);
          }
          at = at + frame.step;
          break;
        case Kind::BOX:
          writer.box(at);
          at = at + frame.step;
          break;
        case Kind::BLANK:
          at = at + frame.step;
          break;
        case Kind::BACK_SPACE:
          at = at - frame.step;
          break;
        case Kind::HALF_BACK_SPACE:
          at = at - frame.step * 0.5;
          break;
        default:
          break;
      }
    }
    cursor.pen = at;
    if (lineEnd == text.size()) break;
    switch (kindOf(text[lineEnd])) {
      case Kind::RETURN:
        cursor.pen = cursor.carriageReturn;
        break;
      case Kind::LINE_DOWN:
        cursor.pen = cursor.pen + frame.lineFeed;
        cursor.carriageReturn = cursor.carriageReturn + frame.lineFeed;
        break;
      case Kind::LINE_UP:
        cursor.pen = cursor.pen - frame.lineFeed;
        cursor.carriageReturn = cursor.carriageReturn - frame.lineFeed;
        break;
      default:
        break;
    }
    lineBegin = lineEnd + 1;
  }

  if (!isFinite(cursor.pen) || !isFinite(cursor.carriageReturn)) cursor = start;
  return strokes;
}

void moveByCharacterCells(const LabelState& state, double spaces, double lines,
                          LabelCursor& cursor) {
  if (std::isnan(spaces) || std::isnan(lines) || !isFinite(cursor.pen)) return;
  if (!isFinite(cursor.carriageReturn)) cursor.carriageReturn = cursor.pen;
  spaces = std::clamp(spaces, -32768.0, 32767.0);
  lines = std::clamp(lines, -32768.0, 32767.0);
  const LabelFrame frame = labelFrame(state);
  // A line feed goes down a line: positive lines go the other way, up.
  const Point2 moved = cursor.pen + frame.step * spaces - frame.lineFeed * lines;
  if (!isFinite(moved)) return;
  cursor.pen = moved;
  const double feed = std::hypot(frame.lineFeed.x, frame.lineFeed.y);
  if (lines != 0 && feed > 0) {
    // The carriage-return point keeps its place along the line and takes the pen's line.
    const Point2 across = frame.lineFeed * (1 / feed);
    cursor.carriageReturn =
        cursor.carriageReturn + across * dot(cursor.pen - cursor.carriageReturn, across);
  }
}

}  // namespace drawing
