// The label settings as the label renderer gets them: everything resolved to plotter units in
// the reader's coordinate frame (after scaling to P1/P2, before the rotation of RO and the
// clipping, which the reader applies to the strokes afterwards).
//
// The reader keeps the commands' own values (SI or SR, DI or DR, SD) and resolves them into a
// LabelState when a label is drawn, so a relative size or direction follows P1/P2 as they are
// at that moment.
#pragma once

#include "geometry.h"

namespace drawing {

struct LabelState {
  // Character size in plotter units: the width of a character body and its cap height (SI,
  // SR, or the font definition SD). Either may be negative: the characters are then mirrored
  // along that axis (a relative size with P2 left of or below P1, or a negative SI).
  double width = 74.8;    // 0.187 cm
  double height = 107.6;  // 0.269 cm

  // The direction of the baseline, a unit vector (DI, DR). Up is this direction turned a
  // quarter turn counterclockwise, scaled by the sign of `height`.
  Point2 direction{1.0, 0.0};

  // Tangent of the slant angle (SL): a point at height h above the baseline moves h x slant
  // along the baseline.
  double slant = 0.0;

  // The label origin (LO): 1 to 9, 11 to 19, or 21. 1, 2, 3: the pen at the left end of the
  // label, at its bottom, middle, top; 4, 5, 6 at the centre; 7, 8, 9 at the right end. 11 to
  // 19: the same, moved away from the label by half a character cell each way. 21: as 1.
  int origin = 1;

  // Extra space (ES): between characters, in character widths, and between lines, in lines.
  double extraSpace = 0.0;
  double extraLine = 0.0;

  // Character sets: standard (CS) and alternate (CA); which one SS / SA selected. Shift-out
  // (0x0E) and shift-in (0x0F) in the text switch between them within a label.
  int standardSet = 0;
  int alternateSet = 0;
  bool alternateSelected = false;

  // Text path (DV): 0 along the direction, 1 down (a quarter turn clockwise), 2 against it,
  // 3 up; and whether line feeds go down (false, the default) or up.
  int textPath = 0;
  bool lineFeedUp = false;
};

}  // namespace drawing
