// The geometry of one label's characters, worked out from its settings: where "along the
// line" and "up" point, how big a character is and how far apart characters and lines are.
// A pure function of the settings, in plotter units.
#pragma once

#include "label_state.h"

namespace hpgl {

struct LabelFrame {
  Point2 along;     // unit vector of the text direction
  Point2 up;        // unit vector a quarter turn counter-clockwise from `along`
  double width;     // a character's width; negative mirrors it
  double height;    // a capital letter's height; negative turns it upside down
  double advance;   // from one character origin to the next, along `along`
  double lineStep;  // from one baseline to the next line's, along -`up`
  double slant;     // how far a point moves along `along` for each unit it stands above the
                    // baseline
};

// The frame for `state`: every parameter clamped to -32768..32767, a NaN read as its default,
// so that every field is finite. SR and DR are taken relative to the state's P1 and P2; a
// direction of length 0 (or one that P1 and P2 make 0) is read as (1, 0).
LabelFrame labelFrame(const LabelState& state);

}  // namespace hpgl
