// ink_match: does a drawing as a driver put it on paper match another renderer's picture of it?
//
//   ink_match OURS REFERENCE.pbm FRAME.pbm --sheet WIDTH,HEIGHT --shrink N --radius K --min F
//             [--overlay OUT.png]
//
// OURS is what orvhost sent through a driver: a PCL raster job (its first page) or a pen
// plotter's stream, drawn on a sheet of WIDTH x HEIGHT steps. Both are shrunk by N, to the
// reference's resolution. REFERENCE is hp2xx's picture of the same file, made in true-size mode
// with the sheet's coordinate range (-x 0 -X W -y 0 -Y H); FRAME is hp2xx's picture, with the
// same options, of a file that marks the two corners of the sheet only. hp2xx puts the point
// (0, 0) one pixel in from the left and two rows up from the bottom of its picture, and widens
// the picture for a drawing that reaches below or left of the origin: the difference in size
// from the frame tells by how much. Those parts, which the sheet cuts off, are left out; the rest
// of the reference is placed on our sheet.
//
// The match: of our ink, the fraction that lies within K pixels (in both axes) of reference ink,
// and of the reference's ink, the fraction within K pixels of ours; both must reach F. Exit 0 on
// a match, 1 otherwise (or when a file cannot be read), 2 on a usage error. The figures are
// printed either way; --overlay writes a picture of both (ours cyan, the reference red, both
// black).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ink_image.h"
#include "number_text.h"
#if !defined(_WIN32)
#include "pcl_png.h"
#endif

namespace {

bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

int usage() {
  std::fputs(
      "usage: ink_match OURS REFERENCE.pbm FRAME.pbm --sheet WIDTH,HEIGHT --shrink N --radius K "
      "--min F [--overlay OUT.png]\n",
      stderr);
  return 2;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "ink_match: %s\n", message.c_str());
  return 1;
}

bool readPicture(const std::string& path, inkimage::Picture& picture, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!readFile(path, bytes)) {
    error = "cannot read " + path;
    return false;
  }
  if (!inkimage::readNetpbm(bytes, picture, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  std::int64_t sheetWidth = 0, sheetHeight = 0;
  std::int32_t shrink = 0, radius = -1;
  double minimum = -1.0;
  std::string overlay;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--", 0) != 0) {
      files.push_back(a);
      continue;
    }
    if (i + 1 >= argc) return usage();
    const std::string v = argv[++i];
    bool ok = true;
    if (a == "--sheet") {
      const std::size_t comma = v.find(',');
      ok = comma != std::string::npos &&
           textnum::parseInteger(v.substr(0, comma), sheetWidth) == textnum::Fault::none &&
           textnum::parseInteger(v.substr(comma + 1), sheetHeight) == textnum::Fault::none;
    } else if (a == "--shrink") {
      ok = textnum::parseInteger(v, shrink) == textnum::Fault::none;
    } else if (a == "--radius") {
      ok = textnum::parseInteger(v, radius) == textnum::Fault::none;
    } else if (a == "--min") {
      ok = textnum::parseDouble(v, minimum) == textnum::Fault::none;
    } else if (a == "--overlay") {
      overlay = v;
    } else {
      ok = false;
    }
    if (!ok) return usage();
  }
  if (files.size() != 3 || sheetWidth < 1 || sheetHeight < 1 || shrink < 1 || radius < 0 ||
      minimum < 0) {
    return usage();
  }

  std::vector<std::uint8_t> bytes;
  if (!readFile(files[0], bytes)) return fail("cannot read " + files[0]);
  inkimage::Picture ours;
  if (!bytes.empty() && bytes[0] == 0x1B) {
    std::vector<pclview::Page> pages;
    pclview::JobError error;
    if (!pclview::readJobs(bytes.data(), bytes.size(), pages, error) || pages.empty()) {
      return fail(files[0] + ": offset " + std::to_string(error.offset) + ": " + error.message);
    }
    if (pages[0].width != sheetWidth || pages[0].height != sheetHeight) {
      return fail(files[0] + ": the page is " + std::to_string(pages[0].width) + " x " +
                  std::to_string(pages[0].height) + " dots, not the sheet's " +
                  std::to_string(sheetWidth) + " x " + std::to_string(sheetHeight));
    }
    ours = inkimage::shrinkPage(pages[0], shrink);
  } else {
    plotview::Simulation plot;
    plotview::StreamError error;
    if (!plotview::simulate(bytes.data(), bytes.size(), plot, error)) {
      return fail(files[0] + ": offset " + std::to_string(error.offset) + ": " + error.message);
    }
    ours = inkimage::drawSegments(plot, sheetWidth, sheetHeight, shrink);
  }

  inkimage::Picture drawn, frame;
  std::string error;
  if (!readPicture(files[1], drawn, error) || !readPicture(files[2], frame, error)) {
    return fail(error);
  }
  // The reference on our sheet: its (0, 0) at pixel (1 + dx, height - 2 - dy).
  const std::int32_t dx = drawn.width - frame.width;
  const std::int32_t dy = drawn.height - frame.height;
  inkimage::Picture reference = ours;
  reference.ink.assign(ours.ink.size(), 0);
  for (std::int32_t row = 0; row < drawn.height; ++row) {
    for (std::int32_t x = 0; x < drawn.width; ++x) {
      if (drawn.at(x, row) == 0) continue;
      const std::int32_t sheetX = x - 1 - dx;
      const std::int32_t sheetY = (drawn.height - 2 - dy) - row;
      const std::int32_t ourRow = ours.height - 1 - sheetY;
      if (sheetX < 0 || sheetX >= ours.width || ourRow < 0 || ourRow >= ours.height) continue;
      reference.ink[static_cast<std::size_t>(ourRow) * ours.width + sheetX] = inkimage::BLACK;
    }
  }

  const double oursCovered = inkimage::inkCoveredBy(ours, inkimage::widen(reference, radius));
  const double referenceCovered = inkimage::inkCoveredBy(reference, inkimage::widen(ours, radius));
  std::printf(
      "%s: %zu ink pixels, %.4f of them within %d pixels of the reference's; reference: %zu ink "
      "pixels on the sheet, %.4f of them within %d pixels of ours (at least %.4f wanted)\n",
      files[0].c_str(), ours.inkCount(), oursCovered, radius, reference.inkCount(),
      referenceCovered, radius, minimum);
#if !defined(_WIN32)
  if (!overlay.empty()) {
    inkimage::Picture both = ours;
    for (std::size_t i = 0; i < both.ink.size(); ++i) {
      const bool o = ours.ink[i] != 0;
      const bool r = reference.ink[i] != 0;
      both.ink[i] = o && r ? inkimage::BLACK
                    : o    ? inkimage::CYAN
                    : r    ? inkimage::MAGENTA | inkimage::YELLOW
                           : 0;
    }
    std::string problem;
    if (!pclview::writePng(inkimage::asPage(both, 0), overlay, problem)) return fail(problem);
  }
#endif
  if (ours.inkCount() == 0 || reference.inkCount() == 0) {
    return fail("no ink to compare (ours " + std::to_string(ours.inkCount()) + ", reference " +
                std::to_string(reference.inkCount()) + ")");
  }
  return oursCovered >= minimum && referenceCovered >= minimum ? 0 : 1;
}
