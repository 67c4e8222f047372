/*
 * Writes line segments as SVG text. The extent must be gathered with SvgExtent::add() over all
 * segments before writeSvgHead(), which opens the elements that writeSvgEnd() closes; the segments
 * go in between. renderSvg() therefore goes through its segments twice.
 */
#include "plot_svg.h"

#include <algorithm>
#include <sstream>

namespace plotview {
namespace {

const char* penColour(int pen) {
  static const char* const kColours[] = {"#000000", "#d62728", "#1f77b4", "#2ca02c",
                                         "#ff7f0e", "#9467bd", "#8c564b", "#e377c2"};
  // The unsigned conversion keeps the index in 0 to 7 even for a negative pen. Colours repeat
  // after eight pens: pen 9 gets the colour of pen 1.
  return kColours[static_cast<unsigned>(pen) % 8];
}

}  // namespace

void SvgExtent::add(const Segment& s) {
  minX = std::min({minX, s.x0, s.x1});
  maxX = std::max({maxX, s.x0, s.x1});
  minY = std::min({minY, s.y0, s.y1});
  maxY = std::max({maxY, s.y0, s.y1});
}

void writeSvgHead(std::ostream& svg, const SvgExtent& e) {
  const std::int64_t width = e.maxX - e.minX;
  const std::int64_t height = e.maxY - e.minY;
  // Margin and stroke grow with the longer side, with floors for small drawings. An extent of 1000
  // x 500 gives margin 20 and stroke 2.5; the view box is 1040 x 540, and the image height 800 *
  // 540 / 1040 = 415.
  const std::int64_t margin = std::max<std::int64_t>(2, std::max(width, height) / 50);
  const double stroke = std::max(1.0, static_cast<double>(std::max(width, height)) / 400.0);
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << (e.minX - margin) << ' '
      << (-e.maxY - margin) << ' ' << (width + 2 * margin) << ' ' << (height + 2 * margin)
      << "\" width=\"800\" height=\""
      << std::max<std::int64_t>(1, 800 * (height + 2 * margin) / (width + 2 * margin)) << "\">\n"
      << "<rect x=\"" << (e.minX - margin) << "\" y=\"" << (-e.maxY - margin) << "\" width=\""
      << (width + 2 * margin) << "\" height=\"" << (height + 2 * margin) << "\" fill=\"white\"/>\n"
      << "<g stroke-linecap=\"round\" stroke-width=\"" << stroke << "\">\n";
}

void writeSvgSegment(std::ostream& svg, const Segment& s) {
  // SVG's Y grows downward; the plotter's upward.
  svg << "<line x1=\"" << s.x0 << "\" y1=\"" << -s.y0 << "\" x2=\"" << s.x1 << "\" y2=\"" << -s.y1
      << "\" stroke=\"" << penColour(s.pen) << "\"/>\n";
}

void writeSvgEnd(std::ostream& svg) {
  svg << "</g>\n</svg>\n";
}

std::string renderSvg(const std::vector<Segment>& segments) {
  SvgExtent extent;
  for (const Segment& s : segments) extent.add(s);
  std::ostringstream svg;
  writeSvgHead(svg, extent);
  for (const Segment& s : segments) writeSvgSegment(svg, s);
  writeSvgEnd(svg);
  return svg.str();
}

}  // namespace plotview
