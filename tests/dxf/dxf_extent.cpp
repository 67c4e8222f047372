// dxf_extent DRAWING: prints the extent of what the DXF reader draws of DRAWING, in drawing
// units, as "xmin,ymin,xmax,ymax" (for a reference picture placed as orvhost places ours).
// Exit 1 when the file cannot be read or holds no ink.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "dxf_reader.h"

namespace {
class NoSink : public drawing::Sink {
 public:
  void selectPen(int) override {}
  void penWidth(double) override {}
  void polyline(std::span<const drawing::Point2>) override {}
  void dot(drawing::Point2) override {}
  void newPage() override {}
  void end() override {}
  void warning(drawing::InputPlace, std::string_view) override {}
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: dxf_extent DRAWING\n", stderr);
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
  std::printf("%.17g,%.17g,%.17g,%.17g\n", r.xMin / k, r.yMin / k, r.xMax / k, r.yMax / k);
  return 0;
}
