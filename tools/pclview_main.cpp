// pclview: reads a PCL raster job and writes a PNG of the page as the printer prints it.
//
//   pclview JOB -o OUT.png
//   pclview --help
//
// A file with several jobs gives OUT.png for the first page and OUT-2.png, OUT-3.png, ... for
// the others. Exits 0 on success, 1 when the job is malformed (the message gives the byte
// offset) or a file cannot be read or written, 2 on a usage error (viewer_command_line.h).
#include <cstdio>
#include <string>
#include <vector>

#include "pcl_job.h"
#include "pcl_png.h"
#include "viewer_command_line.h"

namespace {

constexpr viewer::Usage kUsage = {
    "pclview", "JOB -o OUT.png",
    "Reads the PCL raster job JOB and writes a PNG of each page as the printer prints it."};

std::string pagePath(const std::string& out, std::size_t index) {
  if (index == 0) return out;
  const std::string suffix = "-" + std::to_string(index + 1);
  const std::size_t dot = out.rfind('.');
  const std::size_t slash = out.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return out + suffix;
  return out.substr(0, dot) + suffix + out.substr(dot);
}

}  // namespace

int main(int argc, char** argv) {
  viewer::Invocation run;
  if (int exitCode = 0; !viewer::begin(argc, argv, kUsage, run, exitCode)) return exitCode;
  std::vector<pclview::Page> pages;
  pclview::JobError error;
  if (!pclview::readJobs(run.bytes.data(), run.bytes.size(), pages, error)) {
    return viewer::malformedInput(kUsage, run.input, error.offset, error.message);
  }
  if (pages.empty()) {
    std::fprintf(stderr, "pclview: %s: no job in the file\n", run.input.c_str());
    return 1;
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const pclview::Page& page = pages[i];
    const std::string path = pagePath(run.output, i);
    std::string problem;
    if (!pclview::writePng(page, path, problem)) {
      std::fprintf(stderr, "pclview: %s: page %zu: %s\n", run.input.c_str(), i + 1,
                   problem.c_str());
      return 1;
    }
    std::printf("%s: page %zu: %d x %d pixels at %d dpi, %s, %d of %d rows run-length -> %s\n",
                run.input.c_str(), i + 1, page.width, page.height, page.resolution,
                pclview::setupName(page.setup), page.compressedRows, page.height, path.c_str());
  }
  return 0;
}
