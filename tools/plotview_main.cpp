// plotview: simulates a pen plotter on a command stream and writes an SVG of what it draws.
//
//   plotview STREAM -o OUT.svg
//
// Exits 0 on success, 1 when the stream is malformed (the message gives the byte offset) or a
// file cannot be read or written, 2 on a usage error.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plot_svg.h"
#include "plotter_stream.h"

int main(int argc, char** argv) {
  std::string in;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-o" && i + 1 < argc) {
      out = argv[++i];
    } else if (in.empty() && !a.empty() && a[0] != '-') {
      in = a;
    } else {
      in.clear();
      break;
    }
  }
  if (in.empty() || out.empty()) {
    std::fputs("usage: plotview STREAM -o OUT.svg\n", stderr);
    return 2;
  }
  std::ifstream file(in, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "plotview: cannot read %s\n", in.c_str());
    return 1;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
  plotview::Simulation sim;
  plotview::StreamError error;
  if (!plotview::simulate(bytes.data(), bytes.size(), sim, error)) {
    std::fprintf(stderr, "plotview: %s: offset %zu: %s\n", in.c_str(), error.offset,
                 error.message.c_str());
    return 1;
  }
  const std::string svg = plotview::renderSvg(sim);
  std::ofstream svgFile(out, std::ios::binary);
  svgFile << svg;
  if (!svgFile.flush()) {
    std::fprintf(stderr, "plotview: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %zu commands, %zu segments, %d plot(s), ends at (%lld, %lld)\n", in.c_str(),
              sim.commands, sim.segments.size(), sim.plotsBegun, static_cast<long long>(sim.x),
              static_cast<long long>(sim.y));
  return 0;
}
