// Curves of DXF entities as points: circular and elliptic arcs, bulge segments and splines
// (NURBS by de Boor's algorithm, or through fit points as a Catmull-Rom curve). Pure: points
// in the entity's own coordinates in and out; chord counts follow the curve's size on paper
// (`paperScale`: plotter units per entity unit) and the tolerance `tolerance` (plotter units;
// negative: that fraction of the curve's radius), and are bounded (kMaxChords per curve).
#pragma once

#include <vector>

#include "transform.h"

namespace dxf {

inline constexpr int kMaxChords = 4096;
// Splines: more control points or knots than this are refused (the caller warns).
inline constexpr std::size_t kMaxSplinePoints = 1 << 20;

// The chords of an arc of `sweep` radians and `radius` (entity units).
int chordsFor(double sweep, double radius, double paperScale, double tolerance);

// Appends the points of the arc around `centre` (in its z plane) from `start` radians turning
// by `sweep` (positive counterclockwise), both ends included.
void appendArc(Point3 centre, double radius, double start, double sweep, double paperScale,
               double tolerance, std::vector<Point3>& out);

// Appends the ellipse centre + cos(t) major + sin(t) minor for t from `start` by `sweep`.
void appendEllipse(Point3 centre, Point3 major, Point3 minor, double start, double sweep,
                   double paperScale, double tolerance, std::vector<Point3>& out);

// Appends the bulge segment from a to b, without a (bulge: tan of a quarter of the included
// angle, positive counterclockwise), in the xy plane at a's z.
void appendBulge(Point3 a, Point3 b, double bulge, double paperScale, double tolerance,
                 std::vector<Point3>& out);

struct Nurbs {
  int degree = 3;
  std::vector<double> knots;
  std::vector<Point3> control;
  std::vector<double> weights;  // empty or one per control point
};

// False when the spline is malformed (too few knots or control points for its degree, knots
// that decrease); else appends its points over the knots' domain.
bool appendNurbs(const Nurbs& spline, double paperScale, double tolerance,
                 std::vector<Point3>& out);

// A smooth curve through `fit` (Catmull-Rom, chord-length spaced), closed when asked.
void appendThroughPoints(const std::vector<Point3>& fit, bool closed, double paperScale,
                         double tolerance, std::vector<Point3>& out);

}  // namespace dxf
