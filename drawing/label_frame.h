// The geometry of a label's characters, worked out from its settings: the axes a glyph is
// drawn on, how big it is, and how far the pen moves from one character and one line to the
// next. A pure function of the settings, in plotter units.
#pragma once

#include "geometry.h"
#include "label_state.h"

namespace drawing {

struct LabelFrame {
  // The glyph's axes, unit vectors: `along` is the label direction, `up` a quarter turn
  // counterclockwise from it. A glyph point (x, y) lies at x * along + y * up from the
  // character origin, x and y scaled by the signed width and height.
  Point2 along;
  Point2 up;
  double width;   // a character's width; negative mirrors it
  double height;  // a capital letter's height; negative turns it over
  double slant;   // how far a point moves along `along` for each unit it stands above the baseline
  // The same axes with the sizes' signs: the label's own right and top, so that a character
  // cell always covers 0..|width| to the right and 0..|height| to the top of its origin.
  Point2 right;
  Point2 top;
  Point2 step;      // from one character origin to the next, extra space included (text path)
  Point2 lineFeed;  // what a line feed adds to the pen and to the carriage-return point
};

// The frame for `state`. A width, height or direction that is not finite is read as the
// default's, a direction of length 0 as (1, 0); slant and extra space are clamped to HP-GL's
// -32768..32767 (a NaN is 0); a text path other than 0 to 3 is read as 0. Every field is
// finite.
LabelFrame labelFrame(const LabelState& state);

}  // namespace drawing
