// Labels: LB, DT, SI, SR, DI, DR, SL, LO, ES, CP, CS, CA, SS, SA, SD, DV, SM, BL, PB. The
// strokes come from the label renderer; this side keeps the settings and the pen.
#include <cmath>

#include "interpreter.h"

namespace hpgl {
namespace {

// Keeps the label settings and turns them, on demand, into the LabelState that the label renderer
// works from. The renderer gets the text and a cursor holding the pen and carriage return points;
// it returns strokes and may move the cursor. The strokes are drawn solid, and label and
// characterPlot then take over the moved cursor, while drawSymbol discards it. Sizes and
// directions are stored as given and worked out at each use, so relative ones follow later changes
// of P1 and P2.
constexpr double kUnitsPerCentimetre = 400.0;
constexpr double kUnitsPerInch = 1016.0;
// In plotter units the default size is 74.8 wide and 107.6 high.
constexpr double kDefaultWidthCm = 0.187;
constexpr double kDefaultHeightCm = 0.269;
// A stroke font's cap height as a share of its point size (SD).
constexpr double kCapHeightPerPoint = 0.7;

// Keeps a NaN or infinity in the cursor from reaching pos_, where it would spoil the moves that
// follow.
bool finitePoint(Point2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// Scales to length 1, so {3, 4} becomes {0.6, 0.8}. A zero or non-finite vector has no usable
// direction and gives the horizontal one instead.
Point2 unit(Point2 v) {
  const double length = std::hypot(v.x, v.y);
  if (!(length > 0.0) || !std::isfinite(length)) return {1.0, 0.0};
  return {v.x / length, v.y / length};
}

}  // namespace

void Interpreter::resetLabels() {
  labels_ = LabelSettings();
  bufferedLabel_.clear();
}

// Computes the state from the settings and the present P1 and P2, changing nothing.
LabelState Interpreter::labelState() const {
  LabelState s;
  const LabelSettings& l = labels_;
  const Point2 span = frame_.p2() - frame_.p1();
  switch (l.size) {
    case LabelSettings::Mode::DEFAULT:
      // Pitch counts characters to the inch: a pitch of 10 gives a cell of 101.6 units, and the
      // character takes 1/1.5 of it, about 67.7.
      s.width = l.fontPitch > 0.0 ? kUnitsPerInch / l.fontPitch / 1.5
                                  : kDefaultWidthCm * kUnitsPerCentimetre;
      // A 12 point font is about 169.3 units, of which the cap height is 118.5.
      s.height = l.fontPoints > 0.0 ? l.fontPoints * kUnitsPerInch / 72.0 * kCapHeightPerPoint
                                    : kDefaultHeightCm * kUnitsPerCentimetre;
      break;
    case LabelSettings::Mode::ABSOLUTE:
      s.width = l.width * kUnitsPerCentimetre;
      s.height = l.height * kUnitsPerCentimetre;
      break;
    case LabelSettings::Mode::RELATIVE:
      // Width is a percentage of the P1-P2 span in x and height of the span in y, so 0.75 on a
      // span of 10000 is 75 units. A negative span gives a negative size.
      s.width = l.width / 100.0 * span.x;
      s.height = l.height / 100.0 * span.y;
      break;
  }
  switch (l.dir) {
    case LabelSettings::Mode::DEFAULT:
      s.direction = {1.0, 0.0};
      break;
    case LabelSettings::Mode::ABSOLUTE:
      s.direction = unit({l.run, l.rise});
      break;
    case LabelSettings::Mode::RELATIVE:
      // The two parts are scaled by different spans, so equal run and rise give 45 degrees only
      // when the spans are equal.
      s.direction = unit({l.run / 100.0 * span.x, l.rise / 100.0 * span.y});
      break;
  }
  s.slant = l.slant;
  s.origin = l.origin;
  s.extraSpace = l.extraSpace;
  s.extraLine = l.extraLine;
  s.standardSet = l.standardSet;
  s.alternateSet = l.alternateSet;
  s.alternateSelected = l.alternateSelected;
  s.textPath = l.textPath;
  s.lineFeedUp = l.lineFeedUp;
  return s;
}

void Interpreter::label(std::string_view text, bool complete) {
  interruptStroke();
  output_.startPrimitive(commandOffset_);
  // Declared outside the block because text may become a view of it and is read until the renderer
  // returns.
  std::string printed;
  if (complete && labels_.terminatorPrinted) {
    printed.assign(text);
    printed += labels_.terminator;
    text = printed;
  }
  // Without a renderer the cursor stays as it was, so the pen does not move, but the label is
  // still counted.
  LabelCursor cursor{pos_, carriageReturn_};
  if (options_.labelRenderer) {
    const LabelStrokes strokes = options_.labelRenderer(labelState(), text, cursor);
    for (const std::vector<Point2>& stroke : strokes) output_.solidPath(stroke);
  }
  if (finitePoint(cursor.pen)) pos_ = cursor.pen;
  if (finitePoint(cursor.carriageReturn)) carriageReturn_ = cursor.carriageReturn;
  ++summary_.labels;
}

void Interpreter::labelPrint(std::string_view text) {
  const std::string copy(text);  // the buffer may change under the renderer's feet otherwise
  label(copy, true);
}

void Interpreter::drawSymbol() {
  if (polygonMode_) return;
  interruptStroke();
  LabelState state = labelState();
  // The symbol uses origin 5 whatever LO has set. The cursor is not read back, so the pen stays at
  // the plotted point.
  state.origin = 5;
  LabelCursor cursor{pos_, carriageReturn_};
  // A local copy gives the one-character view storage that lasts through the renderer call.
  const char symbol = labels_.symbol;
  if (options_.labelRenderer) {
    const LabelStrokes strokes =
        options_.labelRenderer(state, std::string_view(&symbol, 1), cursor);
    for (const std::vector<Point2>& stroke : strokes) output_.solidPath(stroke);
  }
}

void Interpreter::defineTerminator(std::string_view text) {
  labels_.terminatorPrinted = false;
  if (text.empty()) {
    labels_.terminator = '\x03';
    return;
  }
  if (text[0] == '\n') {
    warn("a line feed cannot end labels; ignored");
    return;
  }
  labels_.terminator = text[0];
}

void Interpreter::symbolMode(std::string_view text) {
  // A space, a control character or no text turns symbol mode off. The cast keeps codes above 127
  // from comparing as negative where char is signed.
  labels_.symbolMode = !text.empty() && static_cast<unsigned char>(text[0]) > ' ';
  labels_.symbol = labels_.symbolMode ? text[0] : 0;
}

void Interpreter::absoluteSize(bool relative) {
  if (count_ == 0) {
    // Without numbers the relative form uses the 0.75 and 1.5 percent set below; in DEFAULT mode
    // labelState does not read them.
    labels_.size = relative ? LabelSettings::Mode::RELATIVE : LabelSettings::Mode::DEFAULT;
    labels_.width = 0.75;
    labels_.height = 1.5;
    return;
  }
  if (count_ != 2) {
    warn("takes 0 or 2 numbers; ignored");
    return;
  }
  labels_.size = relative ? LabelSettings::Mode::RELATIVE : LabelSettings::Mode::ABSOLUTE;
  labels_.width = param(0);
  labels_.height = param(1);
}

void Interpreter::direction(bool relative) {
  if (count_ == 0) {
    labels_.dir = LabelSettings::Mode::DEFAULT;
    return;
  }
  if (count_ != 2) {
    warn("takes 0 or 2 numbers; ignored");
    return;
  }
  // Two zeros give no direction, so the earlier one is kept.
  if (param(0) == 0.0 && param(1) == 0.0) {
    warn("direction 0,0; ignored");
    return;
  }
  labels_.dir = relative ? LabelSettings::Mode::RELATIVE : LabelSettings::Mode::ABSOLUTE;
  labels_.run = param(0);
  labels_.rise = param(1);
}

void Interpreter::slant() {
  labels_.slant = has(1) ? param(0) : 0.0;
}

void Interpreter::labelOrigin() {
  const int origin = has(1) ? intParam(0) : 1;
  const bool valid = (origin >= 1 && origin <= 9) || (origin >= 11 && origin <= 19) || origin == 21;
  if (!valid) {
    warn("label origin other than 1-9, 11-19 or 21; ignored");
    return;
  }
  labels_.origin = origin;
}

void Interpreter::extraSpace() {
  labels_.extraSpace = has(1) ? param(0) : 0.0;
  labels_.extraLine = has(2) ? param(1) : 0.0;
}

// Moves the pen without drawing. Without numbers the renderer is given a carriage return and line
// feed and just its cursor is used, so strokes it returns are dropped. With numbers the move is in
// character cells, and an omitted second number means 0.
void Interpreter::characterPlot() {
  interruptStroke();
  LabelCursor cursor{pos_, carriageReturn_};
  if (count_ == 0) {
    // A carriage return and a line feed.
    if (options_.labelRenderer) options_.labelRenderer(labelState(), "\r\n", cursor);
  } else {
    moveByCharacterCells(labelState(), param(0), has(2) ? param(1) : 0.0, cursor);
  }
  if (finitePoint(cursor.pen)) pos_ = cursor.pen;
  if (finitePoint(cursor.carriageReturn)) carriageReturn_ = cursor.carriageReturn;
}

void Interpreter::characterSet(bool alternate) {
  (alternate ? labels_.alternateSet : labels_.standardSet) = has(1) ? intParam(0) : 0;
}

void Interpreter::fontDefinition() {
  if (count_ == 0) {
    labels_.fontPitch = 0.0;
    labels_.fontPoints = 0.0;
    return;
  }
  // Reads pairs of kind and value: 3,10,4,12 sets the pitch to 10 and the points to 12. A last
  // number without a partner is skipped, and other kinds and values that are not positive change
  // nothing. The results count only while the size mode is DEFAULT.
  for (std::size_t i = 0; i + 1 < count_; i += 2) {
    const int kind = intParam(i);
    const double value = param(i + 1);
    if (kind == 3 && value > 0.0) labels_.fontPitch = value;
    if (kind == 4 && value > 0.0) labels_.fontPoints = value;
  }
}

void Interpreter::directionVertical() {
  const int path = has(1) ? intParam(0) : 0;
  if (path < 0 || path > 3) {
    warn("text path other than 0 to 3; ignored");
    return;
  }
  labels_.textPath = path;
  // Omitting the second number turns this off; it does not keep the earlier setting.
  labels_.lineFeedUp = has(2) && intParam(1) == 1;
}

}  // namespace hpgl
