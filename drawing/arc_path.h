// Arcs, circles and curves as chords. Pure: points in, points out, in whatever units the
// caller works in (arcs in user units, so that a circle under unequal scaling is an ellipse
// on paper, as plotters draw it).
#pragma once

#include <vector>

#include "geometry.h"

namespace drawing {

// How finely arcs are cut (CT): by the angle of one chord in degrees (the default, 5 degrees)
// or by the largest distance of a chord from the arc, in current units.
struct ChordSetting {
  bool byDeviation = false;
  double value = 5.0;
};

// The chords of an arc of `sweepDegrees` (any sign, at most a full turn taken) and `radius`:
// at least 1, and at most 720 for a full turn (a chord angle is held to 0.5..180 degrees).
int chordCount(double sweepDegrees, double radius, const ChordSetting& chord);

// Appends to `out` the ends of the chords of the arc around `centre` that starts at `start` and
// turns by `sweepDegrees` (positive: counterclockwise), not `start` itself.
void appendArc(Point2 centre, Point2 start, double sweepDegrees, int chords,
               std::vector<Point2>& out);

// The circle through three points: false when they lie on one line (or two coincide). Else the
// centre and the signed sweep from `start` through `middle` to `end`.
bool arcThrough(Point2 start, Point2 middle, Point2 end, Point2& centre, double& sweepDegrees);

// Appends the ends of the pieces of the cubic Bezier curve p0..p3, not p0 itself; the number
// of pieces follows the curve's bend (at most 256).
void appendBezier(Point2 p0, Point2 p1, Point2 p2, Point2 p3, std::vector<Point2>& out);

}  // namespace drawing
