// Line types as a plotter draws them: a path cut into the dashes, gaps and dots of a pattern.
// Pure: points in, pieces out, in plotter units.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "geometry.h"

namespace dxf {

// A pattern whose dashes would be more than this along one path is drawn solid, as CAD programs
// draw a pattern too fine for its path.
inline constexpr double kMaxDashes = 20000;

// Element lengths (plotter units): positive a dash, negative a gap, 0 a dot. Empty: solid.
struct DashPattern {
  std::vector<double> elements;
  double total = 0.0;  // the sum of the elements' absolute lengths
  bool solid() const { return elements.empty() || !(total > 0.0); }
};

// Sends each dash of `path` (two or more points) to `dash` and each dot to `dot`, the pattern
// starting at the path's first point `phase` units into it (0: afresh). False, sending nothing,
// when the pattern is solid or too fine for the path (kMaxDashes): the caller then draws the
// path as it is.
bool dashPath(std::span<const drawing::Point2> path, const DashPattern& pattern,
              const std::function<void(std::span<const drawing::Point2>)>& dash,
              const std::function<void(drawing::Point2)>& dot, double phase = 0.0);

}  // namespace dxf
