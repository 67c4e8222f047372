// inkpreview: a small PNG of what a driver put on paper, for previews beside each other.
//
//   inkpreview INPUT -o OUT.png [--width PIXELS] [--sheet WIDTH,HEIGHT]
//
// INPUT is a PCL raster job of the raster driver (its first page) or a pen plotter's command
// stream (every plot, simulated as plotview does), told apart by the first byte (ESC starts a
// PCL job). The picture is at most PIXELS wide (default 400): the page or the sheet shrunk by a
// whole factor, each pixel showing every ink of its block, so that thin lines stay visible. A
// plotter stream has no sheet of its own: --sheet gives it in steps (say, the raster page's
// size in dots), else the picture reaches from the origin to the farthest point drawn. Exits 0,
// 1 when the input is malformed or a file cannot be read or written, 2 on a usage error.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ink_image.h"
#include "number_text.h"
#include "pcl_png.h"

namespace {

constexpr char kUsage[] =
    "usage: inkpreview INPUT -o OUT.png [--width PIXELS] [--sheet WIDTH,HEIGHT]\n";

int usage(const std::string& problem) {
  std::fprintf(stderr, "inkpreview: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "inkpreview: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input;
  std::string output;
  std::int32_t width = 400;
  std::int64_t sheetWidth = 0;
  std::int64_t sheetHeight = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "-o" || a == "--width" || a == "--sheet") {
      if (i + 1 >= argc) return usage(a + " needs a value");
      const std::string value = argv[++i];
      if (a == "-o") output = value;
      if (a == "--width" &&
          (textnum::parseInteger(value, width) != textnum::Fault::none || width < 1)) {
        return usage("--width: not a width in pixels: " + value);
      }
      if (a == "--sheet") {
        const std::size_t comma = value.find(',');
        if (comma == std::string::npos ||
            textnum::parseInteger(value.substr(0, comma), sheetWidth) != textnum::Fault::none ||
            textnum::parseInteger(value.substr(comma + 1), sheetHeight) != textnum::Fault::none ||
            sheetWidth < 1 || sheetHeight < 1) {
          return usage("--sheet: not a size WIDTH,HEIGHT in steps: " + value);
        }
      }
    } else if (!a.empty() && a[0] == '-') {
      return usage("unknown option: " + a);
    } else if (input.empty()) {
      input = a;
    } else {
      return usage("one INPUT only: " + a);
    }
  }
  if (input.empty() || output.empty()) return usage("INPUT and -o OUT.png are needed");

  std::ifstream in(input, std::ios::binary);
  if (!in) return fail("cannot read " + input);
  const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});

  inkimage::Picture picture;
  if (!bytes.empty() && bytes[0] == 0x1B) {
    std::vector<pclview::Page> pages;
    pclview::JobError error;
    if (!pclview::readJobs(bytes.data(), bytes.size(), pages, error) || pages.empty()) {
      return fail(input + ": offset " + std::to_string(error.offset) + ": " +
                  (pages.empty() && error.message.empty() ? "no job in the file" : error.message));
    }
    const pclview::Page& page = pages[0];
    picture = inkimage::shrinkPage(page, std::max(1, (page.width + width - 1) / width));
  } else {
    plotview::Simulation plot;
    plotview::StreamError error;
    if (!plotview::simulate(bytes.data(), bytes.size(), plot, error)) {
      return fail(input + ": offset " + std::to_string(error.offset) + ": " + error.message);
    }
    if (sheetWidth == 0) {
      for (const plotview::Segment& s : plot.segments) {
        sheetWidth = std::max({sheetWidth, s.x0 + 1, s.x1 + 1});
        sheetHeight = std::max({sheetHeight, s.y0 + 1, s.y1 + 1});
      }
    }
    sheetWidth = std::max<std::int64_t>(sheetWidth, 1);
    sheetHeight = std::max<std::int64_t>(sheetHeight, 1);
    const auto factor =
        static_cast<std::int32_t>(std::max<std::int64_t>(1, (sheetWidth + width - 1) / width));
    picture = inkimage::drawSegments(plot, sheetWidth, sheetHeight, factor);
  }
  std::string problem;
  if (!pclview::writePng(inkimage::asPage(picture, 0), output, problem)) {
    return fail(output + ": " + problem);
  }
  return 0;
}
