// plotview: simulates a pen plotter on a command stream and writes an SVG of what it draws.
//
//   plotview STREAM -o OUT.svg
//   plotview --help
//
// A stream with several plots gives OUT.svg for the first and OUT-2.svg, OUT-3.svg, ... for the
// others. Exits 0 on success, 1 when the stream is malformed, empty, cut short or has no plot
// (the message gives the byte offset) or a file cannot be read or written (nothing is then
// written), 2 on a usage error (viewer_command_line.h).
#include <cstdio>
#include <string>
#include <vector>

#include "output_files.h"
#include "plot_svg_files.h"
#include "utf8_args.h"
#include "viewer_command_line.h"

namespace {

constexpr viewer::Usage kUsage = {
    "plotview", "STREAM -o OUT.svg",
    "Simulates a pen plotter on the command stream STREAM and writes an SVG of what it draws: one "
    "drawing for each plot, OUT.svg, OUT-2.svg, ..."};

int run(const std::vector<std::string>& args) {
  viewer::Invocation run;
  if (int exitCode = 0; !viewer::begin(args, kUsage, run, exitCode)) return exitCode;
  const std::filesystem::path output = viewers::pathFromUtf8(run.output);
  plotview::PlotterState sim;
  std::string problem;
  if (!plotview::writePlotDrawings(run.reader, viewers::pathFromUtf8(run.input), output, sim,
                                   problem)) {
    return viewer::refused(kUsage, run.input, problem);
  }
  std::printf("%s: %zu commands, %zu segments, %d plot(s), ends at (%lld, %lld)\n",
              run.input.c_str(), sim.commands, sim.segmentCount, sim.plotsBegun,
              static_cast<long long>(sim.x), static_cast<long long>(sim.y));
  for (int i = 0; i < sim.plotsBegun; ++i) {
    std::printf(
        "  plot %d -> %s\n", i + 1,
        viewers::displayPath(viewers::numberedPath(output, static_cast<std::size_t>(i))).c_str());
  }
  return 0;
}

}  // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
  return run(viewers::utf8Arguments(argc, argv));
}
#else
int main(int argc, char** argv) {
  return run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
