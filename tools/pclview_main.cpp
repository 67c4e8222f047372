// pclview: reads a PCL raster job and writes a PNG of the page as the printer prints it.
//
//   pclview JOB -o OUT.png [--max-pixels N]
//   pclview --help
//
// A file with several jobs gives OUT.png for the first page and OUT-2.png, OUT-3.png, ... for
// the others. A page of more than N pixels (default 2^28) is refused before it is decoded.
// Exits 0 on success, 1 when the job is malformed, empty or too large (the message gives the
// byte offset) or a file cannot be read or written (nothing is then written), 2 on a usage
// error (viewer_command_line.h).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "number_text.h"
#include "output_files.h"
#include "pcl_png_files.h"
#include "token_message.h"
#include "utf8_args.h"
#include "viewer_command_line.h"

namespace {

constexpr viewer::Usage kUsage = {
    "pclview", "JOB -o OUT.png",
    "Reads the PCL raster job JOB and writes a PNG of each page as the printer prints it: "
    "OUT.png, OUT-2.png, ...; a page of more than N pixels (default 268435456) is refused.",
    "--max-pixels"};

}  // namespace

int main(int argc, char** argv) {
  viewer::Invocation run;
  if (int exitCode = 0;
      !viewer::begin(std::vector<std::string>(argv + 1, argv + argc), kUsage, run, exitCode)) {
    return exitCode;
  }
  pclview::ReadLimits limits;
  if (!run.optionValue.empty()) {
    std::int64_t n = 0;
    const textnum::Fault fault = textnum::parseInteger(run.optionValue, 1, INT64_MAX, n);
    limits.maxPixels = static_cast<std::uint64_t>(n);
    if (fault != textnum::Fault::none) {
      std::fprintf(stderr, "pclview: --max-pixels: %s\n",
                   textnum::tokenMessage(fault, run.optionValue).c_str());
      return viewer::answerWithoutRunning(viewer::Command{}, kUsage);
    }
  }
  const std::filesystem::path output = viewers::pathFromUtf8(run.output);
  std::vector<pclview::Page> pages;
  std::string problem;
  if (!pclview::writePageImages(run.reader, viewers::pathFromUtf8(run.input), output, limits, pages,
                                problem)) {
    return viewer::refused(kUsage, run.input, problem);
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const pclview::Page& page = pages[i];
    std::printf("%s: page %zu: %d x %d pixels at %d dpi, %s, %d of %d rows run-length -> %s\n",
                run.input.c_str(), i + 1, page.width, page.height, page.resolution,
                pclview::setupName(page.setup), page.compressedRows, page.height,
                viewers::displayPath(viewers::numberedPath(output, i)).c_str());
  }
  return 0;
}
