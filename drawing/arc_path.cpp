#include "arc_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace drawing {
namespace {

constexpr double kMinChordDegrees = 0.5;
constexpr double kMaxChordDegrees = 180.0;
constexpr double kBezierTolerance = 2.0;  // units off the curve, at most
constexpr int kMaxBezierPieces = 256;

double radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

}  // namespace

int chordCount(double sweepDegrees, double radius, const ChordSetting& chord) {
  double angle = std::fabs(chord.value);
  if (chord.byDeviation) {
    const double r = std::fabs(radius);
    angle = r > 0.0 && angle < r ? 2.0 * std::acos(1.0 - angle / r) * 180.0 / std::numbers::pi
                                 : kMaxChordDegrees;
  }
  if (!(angle >= kMinChordDegrees)) angle = kMinChordDegrees;
  if (angle > kMaxChordDegrees) angle = kMaxChordDegrees;
  const double sweep = std::min(std::fabs(sweepDegrees), 360.0);
  return std::max(1, static_cast<int>(std::ceil(sweep / angle - 1e-9)));
}

void appendArc(Point2 centre, Point2 start, double sweepDegrees, int chords,
               std::vector<Point2>& out) {
  const double sweep = std::clamp(sweepDegrees, -360.0, 360.0);
  const Point2 r = start - centre;
  // Drawings repeat their arcs (every CI of a chord angle turns through the same angles): the
  // cosines and sines of the last sweep are kept, the same numbers as worked out afresh.
  thread_local double lastSweep = 0.0;
  thread_local int lastChords = 0;
  thread_local std::vector<Point2> turns;  // cos, sin of each chord's end
  if (chords != lastChords || !(sweep == lastSweep) ||
      std::signbit(sweep) != std::signbit(lastSweep)) {
    turns.clear();
    for (int i = 1; i <= chords; ++i) {
      const double a = radians(sweep * i / chords);
      turns.push_back({std::cos(a), std::sin(a)});
    }
    lastSweep = sweep;
    lastChords = chords;
  }
  for (int i = 1; i <= chords; ++i) {
    if (i == chords && std::fabs(sweep) == 360.0) {
      out.push_back(start);  // a full turn closes exactly
      break;
    }
    const double c = turns[static_cast<std::size_t>(i - 1)].x;
    const double s = turns[static_cast<std::size_t>(i - 1)].y;
    out.push_back({centre.x + r.x * c - r.y * s, centre.y + r.x * s + r.y * c});
  }
}

bool arcThrough(Point2 start, Point2 middle, Point2 end, Point2& centre, double& sweepDegrees) {
  const Point2 a = middle - start;
  const Point2 b = end - start;
  const double cross = a.x * b.y - a.y * b.x;
  const double scale = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
  if (scale == 0.0 || std::fabs(cross) <= 1e-12 * scale * scale) return false;
  const double a2 = a.x * a.x + a.y * a.y;
  const double b2 = b.x * b.x + b.y * b.y;
  const Point2 c{(b.y * a2 - a.y * b2) / (2.0 * cross), (a.x * b2 - b.x * a2) / (2.0 * cross)};
  centre = start + c;
  auto angle = [&](Point2 p) { return std::atan2(p.y - centre.y, p.x - centre.x); };
  const double twoPi = 2.0 * std::numbers::pi;
  // Counterclockwise when the middle point lies to the left of start -> end.
  double sweep = angle(end) - angle(start);
  if (cross > 0.0) {
    while (sweep <= 0.0) sweep += twoPi;
  } else {
    while (sweep >= 0.0) sweep -= twoPi;
  }
  sweepDegrees = sweep * 180.0 / std::numbers::pi;
  return true;
}

void appendBezier(Point2 p0, Point2 p1, Point2 p2, Point2 p3, std::vector<Point2>& out) {
  const Point2 d1 = p0 - p1 * 2.0 + p2;
  const Point2 d2 = p1 - p2 * 2.0 + p3;
  const double bend = std::max(std::hypot(d1.x, d1.y), std::hypot(d2.x, d2.y));
  double n = std::ceil(std::sqrt(0.75 * bend / kBezierTolerance));
  if (!(n >= 1.0)) n = 1.0;
  const int pieces = static_cast<int>(std::min(n, static_cast<double>(kMaxBezierPieces)));
  for (int i = 1; i <= pieces; ++i) {
    const double t = static_cast<double>(i) / pieces;
    const double u = 1.0 - t;
    const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    out.push_back({w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
                   w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y});
  }
}

}  // namespace drawing
