// The label renderer: the text of one label in, strokes out. Pure: no state of its own.
#pragma once

#include <string_view>
#include <vector>

#include "geometry.h"
#include "label_state.h"

namespace drawing {

// Where the next character goes, in plotter units of the reader's frame (see label_state.h).
struct LabelCursor {
  Point2 pen;             // the current pen position
  Point2 carriageReturn;  // where CR returns to; LF moves it down a line together with the pen
};

// The strokes of one label, in plotter units of the reader's frame.
using LabelStrokes = std::vector<std::vector<Point2>>;

// Lays out `text`, the bytes of one label as the file holds them (without its terminator unless
// DT asked for a printing terminator; CR, LF, BS, HT, SO and SI included, NUL removed), with the
// settings of `state`, starting at cursor.pen, placed by state.origin. Returns the pen-down
// strokes (each with at least one point; a one-point stroke is a dot) and leaves in `cursor`
// the pen position after the label, and the carriage-return point as CR/LF left it.
// A very long label comes in pieces of at most kMaxLabelPiece bytes, one call each.
LabelStrokes renderLabel(const LabelState& state, std::string_view text, LabelCursor& cursor);

// CP: moves the cursor by `spaces` character cells along the text path and `lines` lines
// (positive: up, toward the tops of the characters; negative: down, as a line feed goes)
// without drawing, counting the extra space of ES.
void moveByCharacterCells(const LabelState& state, double spaces, double lines,
                          LabelCursor& cursor);

inline constexpr std::size_t kMaxLabelPiece = 4096;

}  // namespace drawing
