// stream_ink_same A B: whether two pen plotter streams draw the same ink: the same pen-down
// segments, each either way round, and the same dots (a pen-down with no motion), pen by pen,
// as many times each; the order they come in does not matter. A dot at an end of a segment of
// its pen is ink that the segment holds (the pen comes down there either way): the calls draw
// a dot and then a path from it as one pen-down, so such dots are left out of both sides. Prints
// the counts and the first differences; exits 0 when the ink is the same, 1 when not, 2 when a
// stream cannot be read.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "plotter_stream.h"

namespace {

using Mark = std::tuple<int, std::int64_t, std::int64_t, std::int64_t, std::int64_t>;

struct Ink {
  std::vector<Mark> segments;  // pen, then the lesser end first
  std::vector<Mark> dots;      // pen, x, y, 0, 0
};

bool readInk(const char* path, Ink& ink) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  if (!in && !in.eof()) return false;
  viewers::ByteReader reader(bytes.data(), bytes.size());
  plotview::PlotterSimulator sim;
  plotview::StreamError error;
  bool down = false, drewSinceDown = false;
  for (;;) {
    const plotview::PlotterSimulator::Step step = sim.step(reader, error);
    if (step == plotview::PlotterSimulator::Step::END) break;
    if (step == plotview::PlotterSimulator::Step::ERROR) {
      std::fprintf(stderr, "%s: byte %llu: %s\n", path,
                   static_cast<unsigned long long>(error.offset), error.message.c_str());
      return false;
    }
    const plotview::PlotterState& s = sim.state();
    if (sim.drew()) {
      const plotview::Segment& g = sim.drawn();
      std::tuple a{g.x0, g.y0}, b{g.x1, g.y1};
      if (b < a) std::swap(a, b);
      ink.segments.emplace_back(g.pen, std::get<0>(a), std::get<1>(a), std::get<0>(b),
                                std::get<1>(b));
      drewSinceDown = true;
    }
    if (s.penDown && !down) drewSinceDown = false;
    if (!s.penDown && down && !drewSinceDown) ink.dots.emplace_back(s.pen, s.x, s.y, 0, 0);
    down = s.penDown;
  }
  std::sort(ink.segments.begin(), ink.segments.end());
  std::set<std::tuple<int, std::int64_t, std::int64_t>> ends;
  for (const auto& [pen, x0, y0, x1, y1] : ink.segments) {
    ends.emplace(pen, x0, y0);
    ends.emplace(pen, x1, y1);
  }
  std::erase_if(ink.dots, [&](const Mark& d) {
    return ends.count({std::get<0>(d), std::get<1>(d), std::get<2>(d)}) != 0;
  });
  std::sort(ink.dots.begin(), ink.dots.end());
  return true;
}

// The marks of `a` that `b` lacks (as many times as they are missing).
std::vector<Mark> missing(const std::vector<Mark>& a, const std::vector<Mark>& b) {
  std::vector<Mark> out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

void show(const char* what, const std::vector<Mark>& marks) {
  for (std::size_t i = 0; i < marks.size() && i < 10; ++i) {
    const auto& [pen, x0, y0, x1, y1] = marks[i];
    std::printf("  %s: pen %d (%lld, %lld) (%lld, %lld)\n", what, pen, static_cast<long long>(x0),
                static_cast<long long>(y0), static_cast<long long>(x1), static_cast<long long>(y1));
  }
  if (marks.size() > 10) std::printf("  %s: %zu more\n", what, marks.size() - 10);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: stream_ink_same A B\n");
    return 2;
  }
  Ink a, b;
  if (!readInk(argv[1], a) || !readInk(argv[2], b)) return 2;
  std::printf("%s: %zu segments, %zu dots apart\n%s: %zu segments, %zu dots apart\n", argv[1],
              a.segments.size(), a.dots.size(), argv[2], b.segments.size(), b.dots.size());
  const auto lostSegments = missing(a.segments, b.segments);
  const auto addedSegments = missing(b.segments, a.segments);
  const auto lostDots = missing(a.dots, b.dots);
  const auto addedDots = missing(b.dots, a.dots);
  show("segment only in A", lostSegments);
  show("segment only in B", addedSegments);
  show("dot only in A", lostDots);
  show("dot only in B", addedDots);
  const bool same =
      lostSegments.empty() && addedSegments.empty() && lostDots.empty() && addedDots.empty();
  std::printf(same ? "the same ink\n" : "other ink\n");
  return same ? 0 : 1;
}
