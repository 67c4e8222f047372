// dxf_extent DRAWING [--length]: prints the extent of what the DXF reader draws of DRAWING, in
// drawing units, as "xmin,ymin,xmax,ymax" (for a reference picture placed as orvhost places
// ours), or with --length the length of all its strokes together, in drawing units. Exit 1 when
// the file cannot be read or holds no ink.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dxf_reader.h"

namespace {
class NoSink : public drawing::Sink {
 public:
  void selectPen(int) override {}
  void penWidth(double) override {}
  void polyline(std::span<const drawing::Point2> points) override {
    for (std::size_t i = 1; i < points.size(); ++i) {
      length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    }
  }
  double length = 0.0;
  void dot(drawing::Point2) override {}
  void newPage() override {}
  void end() override {}
  void warning(drawing::InputPlace, std::string_view) override {}
};
}  // namespace

int main(int argc, char** argv) {
  const bool length = argc == 3 && std::string(argv[2]) == "--length";
  if (argc != 2 && !length) {
    std::fputs("usage: dxf_extent DRAWING [--length]\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (!in && !in.eof()) return 1;
  NoSink sink;
  dxf::Reader reader(sink);
  reader.feed(bytes);
  reader.finish();
  if (!reader.tally().hasInk) return 1;
  const drawing::Rect r = reader.tally().inkBounds;
  const double k = reader.tables().unitScale;
  if (length) {
    std::printf("%.17g\n", sink.length / k);
    return 0;
  }
  std::printf("%.17g,%.17g,%.17g,%.17g\n", r.xMin / k, r.yMin / k, r.xMax / k, r.yMax / k);
  return 0;
}
