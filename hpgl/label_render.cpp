#include "label_render.h"

#include <algorithm>
#include <cmath>

#include "label_font.h"
#include "label_frame.h"

namespace hpgl {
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

// p + k * direction
Point2 offset(const Point2& p, const Point2& direction, double k) {
  return {p.x + k * direction.x, p.y + k * direction.y};
}

// Draws character cells in a frame, appending the strokes.
class CellWriter {
 public:
  CellWriter(const LabelFrame& frame, std::vector<Stroke>& strokes)
      : frame_(frame), strokes_(strokes), visible_(frame.width != 0 || frame.height != 0) {}

  void glyph(const Point2& origin, const LabelFont& font, const LabelGlyph& glyph) {
    if (!visible_) return;
    if (glyph.count > kLabelMaxPointsPerByte) return box(origin);
    const double scaleX = frame_.width / kGlyphWidth;
    const double scaleY = frame_.height / kGlyphCapHeight;
    Stroke stroke;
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
    Stroke stroke = {at(origin, 0, 0), at(origin, w, 0), at(origin, w, h), at(origin, 0, h),
                     at(origin, 0, 0)};
    finish(stroke);
  }

 private:
  // The point (x, y) of the character frame at `origin`: x along the baseline, y up from it,
  // leant by the slant.
  Point2 at(const Point2& origin, double x, double y) const {
    return offset(offset(origin, frame_.along, x + frame_.slant * y), frame_.up, y);
  }

  // Keeps a stroke unless a coordinate ran beyond double range; leaves `stroke` empty.
  void finish(Stroke& stroke) {
    if (!stroke.empty() && std::all_of(stroke.begin(), stroke.end(), isFinite)) {
      strokes_.push_back(std::move(stroke));
    }
    stroke.clear();
  }

  const LabelFrame& frame_;
  std::vector<Stroke>& strokes_;
  bool visible_;
};

// How far a line of text reaches along the direction from its first cell's start: to the
// furthest end of any of its cells, counted in the width's sense (negative for mirrored
// text), never behind the start. 0 for a line without cells.
double lineExtent(const LabelFrame& frame, std::string_view line) {
  const double sense = frame.width < 0 ? -1 : 1;
  double cells = 0;  // the pen's position, in advances
  double reach = 0;
  for (unsigned char c : line) {
    const Kind kind = kindOf(c);
    if (isCell(kind)) {
      reach = std::max(reach, sense * (cells * frame.advance + frame.width));
      cells += 1;
    } else if (kind == Kind::BACK_SPACE) {
      cells -= 1;
    } else if (kind == Kind::HALF_BACK_SPACE) {
      cells -= 0.5;
    }
  }
  return sense * reach;
}

// Where a line with the extent given starts, for the label origin and the pen at `reference`.
Point2 lineStart(const LabelFrame& frame, int origin, const Point2& reference, double extent) {
  const bool setOff = origin >= 11 && origin <= 19;
  if (setOff) origin -= 10;
  if (origin < 1 || origin > 9) origin = 1;
  const int column = (origin - 1) / 3;  // start, centre, end
  const int row = (origin - 1) % 3;     // baseline, middle, cap line
  static constexpr double kShare[3] = {0, 0.5, 1};
  static constexpr double kSetOff[3] = {0.5, 0, -0.5};
  double along = -kShare[column] * extent;
  double up = -kShare[row] * frame.height;
  if (setOff) {
    along += kSetOff[column] * frame.width;
    up += kSetOff[row] * frame.height;
  }
  return offset(offset(reference, frame.along, along), frame.up, up);
}

}  // namespace

std::vector<Stroke> renderLabel(const LabelState& state, std::string_view text, Point2& pen,
                                Point2& carriageReturn) {
  std::vector<Stroke> strokes;
  if (!isFinite(pen)) return strokes;
  if (!isFinite(carriageReturn)) carriageReturn = pen;
  const Point2 startPen = pen;
  const Point2 startReturn = carriageReturn;

  const LabelFrame frame = labelFrame(state);
  const LabelFont& font = kRomanSimplexFont;
  CellWriter writer(frame, strokes);

  std::size_t lineBegin = 0;
  while (true) {
    std::size_t lineEnd = lineBegin;
    bool moves = false;
    while (lineEnd < text.size() && !endsLine(kindOf(text[lineEnd]))) {
      moves = moves || kindOf(text[lineEnd]) != Kind::NOTHING;
      ++lineEnd;
    }
    const std::string_view line = text.substr(lineBegin, lineEnd - lineBegin);
    if (moves) {
      Point2 at = lineStart(frame, state.origin, pen, lineExtent(frame, line));
      for (unsigned char c : line) {
        switch (kindOf(c)) {
          case Kind::GLYPH:
            if (const LabelGlyph* glyph = findGlyph(font, c)) {
              writer.glyph(at, font, *glyph);
            } else {
              writer.box(at);
            }
            at = offset(at, frame.along, frame.advance);
            break;
          case Kind::BOX:
            writer.box(at);
            at = offset(at, frame.along, frame.advance);
            break;
          case Kind::BLANK:
            at = offset(at, frame.along, frame.advance);
            break;
          case Kind::BACK_SPACE:
            at = offset(at, frame.along, -frame.advance);
            break;
          case Kind::HALF_BACK_SPACE:
            at = offset(at, frame.along, -frame.advance / 2);
            break;
          default:
            break;
        }
      }
      pen = at;
    }
    if (lineEnd == text.size()) break;
    switch (kindOf(text[lineEnd])) {
      case Kind::RETURN:
        pen = carriageReturn;
        break;
      case Kind::LINE_DOWN:
        pen = offset(pen, frame.up, -frame.lineStep);
        carriageReturn = offset(carriageReturn, frame.up, -frame.lineStep);
        break;
      case Kind::LINE_UP:
        pen = offset(pen, frame.up, frame.lineStep);
        carriageReturn = offset(carriageReturn, frame.up, frame.lineStep);
        break;
      default:
        break;
    }
    lineBegin = lineEnd + 1;
  }

  if (!isFinite(pen) || !isFinite(carriageReturn)) {
    pen = startPen;
    carriageReturn = startReturn;
  }
  return strokes;
}

void characterPlot(const LabelState& state, double spaces, double lines, Point2& pen,
                   Point2& carriageReturn) {
  if (std::isnan(spaces) || std::isnan(lines) || !isFinite(pen)) return;
  if (!isFinite(carriageReturn)) carriageReturn = pen;
  spaces = std::clamp(spaces, -32768.0, 32767.0);
  lines = std::clamp(lines, -32768.0, 32767.0);
  const LabelFrame frame = labelFrame(state);
  const Point2 moved =
      offset(offset(pen, frame.along, spaces * frame.advance), frame.up, lines * frame.lineStep);
  if (!isFinite(moved)) return;
  pen = moved;
  if (lines != 0) {
    // The carriage-return point keeps its place along the line and takes the pen's line.
    const double across =
        (pen.x - carriageReturn.x) * frame.up.x + (pen.y - carriageReturn.y) * frame.up.y;
    carriageReturn = offset(carriageReturn, frame.up, across);
  }
}

void characterPlotNewLine(const LabelState& state, Point2& pen, Point2& carriageReturn) {
  renderLabel(state, "\r\n", pen, carriageReturn);
}

}  // namespace hpgl
