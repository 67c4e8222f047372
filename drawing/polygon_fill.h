// Filling polygons with parallel lines, as a pen plotter fills them: solid fills are lines at
// the pen's width, hatching is lines at a spacing and an angle. Pure: a polygon in, line
// spans out, in plotter units.
#pragma once

#include <cstddef>
#include <span>

#include "geometry.h"

namespace drawing {

enum class FillRule { EVEN_ODD, NON_ZERO };

struct HatchLines {
  double spacing = 1.0;       // between lines (> 0)
  double angleDegrees = 0.0;  // of the lines, counterclockwise from the x axis
  Point2 anchor;              // a line passes through it
  bool alternate = false;     // every other line drawn backwards (a pen plotter's solid fill)
};

class SpanEmitter {
 public:
  virtual ~SpanEmitter() = default;
  virtual void span(Point2 from, Point2 to) = 0;
};

// The polygon is the closed loops points[loopStarts[i] .. loopStarts[i + 1]) (the last loop
// runs to the end); each loop is closed by an edge from its last point to its first. Sends the
// part of every hatch line inside the polygon by `rule`. Lines and crossings are limited
// (kMaxLines, kMaxCrossings): the spacing is widened to stay within them. Returns the spacing
// used.
double hatchPolygon(std::span<const Point2> points, std::span<const std::size_t> loopStarts,
                    FillRule rule, const HatchLines& lines, SpanEmitter& out);

inline constexpr double kMaxFillLines = 40000.0;
inline constexpr double kMaxFillCrossings = 4000000.0;

}  // namespace drawing
