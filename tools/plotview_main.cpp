// plotview: simulates a pen plotter on a command stream and writes an SVG of what it draws.
//
//   plotview STREAM -o OUT.svg
//   plotview --help
//
// Exits 0 on success, 1 when the stream is malformed (the message gives the byte offset) or a
// file cannot be read or written, 2 on a usage error (viewer_command_line.h).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "plot_svg.h"
#include "plotter_stream.h"
#include "viewer_command_line.h"

namespace {

constexpr viewer::Usage kUsage = {
    "plotview", "STREAM -o OUT.svg",
    "Simulates a pen plotter on the command stream STREAM and writes an SVG of what it draws."};

}  // namespace

int main(int argc, char** argv) {
  viewer::Invocation run;
  if (int exitCode = 0; !viewer::begin(argc, argv, kUsage, run, exitCode)) return exitCode;
  plotview::Simulation sim;
  plotview::StreamError error;
  if (!plotview::simulate(run.bytes.data(), run.bytes.size(), sim, error)) {
    return viewer::malformedInput(kUsage, run.input, error.offset, error.message);
  }
  const std::string svg = plotview::renderSvg(sim);
  std::ofstream svgFile(run.output, std::ios::binary);
  svgFile << svg;
  if (!svgFile.flush()) {
    std::fprintf(stderr, "plotview: cannot write %s\n", run.output.c_str());
    return 1;
  }
  std::printf("%s: %zu commands, %zu segments, %d plot(s), ends at (%lld, %lld)\n",
              run.input.c_str(), sim.commands, sim.segments.size(), sim.plotsBegun,
              static_cast<long long>(sim.x), static_cast<long long>(sim.y));
  return 0;
}
