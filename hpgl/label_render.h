// Stroke text for labels: the label's bytes and its settings in, pen-down strokes out, all in
// plotter units. Pure functions with no state of their own and no I/O; any thread may call
// them. What the pen does between strokes (lift, move) is the caller's.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "label_state.h"

namespace hpgl {

// One pen-down path: the pen goes down at front(), draws through each point and lifts after
// back(). A stroke of one point is a dot. Never empty.
using Stroke = std::vector<Point2>;

// No byte of a label yields more points than this, whatever the text (see renderLabel).
inline constexpr std::size_t kLabelMaxPointsPerByte = 64;

// LB: draws `text`, the bytes of one label up to its terminator (and the terminator itself
// where DT makes it drawn), as a plotter's stick font does, starting from `pen`.
//
// Each printable byte takes one character cell: the characters stand on the baseline at a
// fixed pitch of 1.5 character widths (plus ES), lines are 2 cap heights apart (plus ES). A
// character is its glyph in Roman simplex, scaled so that an H is exactly one character width
// wide and one cap height tall, starting at the character origin (where the baseline meets
// the cell's left edge), then leant by SL and turned to the label direction.
//   32 to 126   drawn (32, the space, only moves on)
//   160         a space (no-break space)
//   128 to 255  no glyph: an open box one character width by one cap height, spaced as a
//               character, so that unknown text stays visible and keeps its length
//   BS (8)      back one space          HT (9)  back half a space
//   LF (10)     one line down           VT (11) one line up
//   CR (13)     to `carriageReturn`     SO (14), SI (15): one font only, nothing to change
//   other codes below 32, and 127: ignored, nothing moves
// LF and VT move `carriageReturn` along with the pen.
//
// LO: every line of the label (the text before, between and after CR, LF and VT) is placed as
// a label of its own, from where the pen is when the line begins: its extent along the
// direction (from the first cell's start to the furthest cell end, cells that BS and HT moved
// back included) is measured first, then the line is shifted as the origin asks.
//
// Returns the strokes in drawing order. On return `pen` is the character origin after the
// last character drawn, or wherever the last control code put it; with LO 1 the label goes on
// where another LB continues, so a label drawn in pieces comes out as one. Work and result
// are linear in text.size(): at most kLabelMaxPointsPerByte points per byte.
//
// Not finite `pen`: nothing is drawn and nothing moves. Not finite `carriageReturn`: read as
// `pen`. A stroke that would reach a coordinate beyond double range is left out.
//
// The reader keeps `carriageReturn`: it sets it to the pen at IN, DF and LO, and whenever a
// command other than LB and CP moves the pen (PA, PR, PU or PD with coordinates, PE, arcs);
// LB starts where the pen is and leaves the carriage-return point as it is (but for LF, VT).
std::vector<Stroke> renderLabel(const LabelState& state, std::string_view text, Point2& pen,
                                Point2& carriageReturn);

// CP spaces,lines: moves the pen by `spaces` character spaces along the label direction and
// by `lines` lines up (negative: down), with the ES extra space counted in both. When `lines`
// is not 0 the carriage-return point moves to the pen's new line. Nothing is drawn. Not finite
// `spaces` or `lines`: nothing moves.
void characterPlot(const LabelState& state, double spaces, double lines, Point2& pen,
                   Point2& carriageReturn);

// CP without parameters: a carriage return and a line feed, as "\r\n" in a label.
void characterPlotNewLine(const LabelState& state, Point2& pen, Point2& carriageReturn);

}  // namespace hpgl
