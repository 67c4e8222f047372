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
  const viewer::Command command = viewer::parseCommand({argv + 1, argv + argc});
  if (command.action != viewer::Command::Action::RUN) {
    return viewer::answerWithoutRunning(command, kUsage);
  }
  const std::string& in = command.input;
  const std::string& out = command.output;
  std::vector<std::uint8_t> bytes;
  if (!viewer::readWholeFile(kUsage, in, bytes)) return 1;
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
