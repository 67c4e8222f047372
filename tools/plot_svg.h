// Renders simulated plotter segments as an SVG drawing: one colour per pen, plotter Y upward.
// A drawing is written in three parts, so that its segments can come one at a time: the head,
// which needs the extent of all of them, each segment's line, and the end.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "plotter_stream.h"

namespace plotview {

// The extent of a drawing: at least (0, 0) to (1, 1), so that an empty one has a size.
struct SvgExtent {
  std::int64_t minX = 0, minY = 0, maxX = 1, maxY = 1;
  void add(const Segment& s);
};

void writeSvgHead(std::ostream& out, const SvgExtent& extent);
void writeSvgSegment(std::ostream& out, const Segment& s);
void writeSvgEnd(std::ostream& out);

// The whole drawing of `segments`.
std::string renderSvg(const std::vector<Segment>& segments);
inline std::string renderSvg(const Simulation& sim) {
  return renderSvg(sim.segments);
}

}  // namespace plotview
