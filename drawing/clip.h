// Clipping of segments to a rectangle. Pure.
#pragma once

#include "geometry.h"

namespace drawing {

// Cuts the segment a -> b down to its part inside `r` (edges included), keeping its direction.
// Returns false when no part lies inside; else true, with `a` and `b` moved to the ends of the
// part inside and `cutStart` / `cutEnd` telling whether they moved. An empty rectangle holds
// nothing.
bool clipSegment(Point2& a, Point2& b, const Rect& r, bool& cutStart, bool& cutEnd);

}  // namespace drawing
