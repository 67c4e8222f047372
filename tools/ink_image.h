// Small pictures of what the drivers put on paper, for previews and for comparing a drawing
// with another renderer's: the ink of a PCL page or of a plotter's segments on a coarse grid,
// Netpbm images read as ink, masks widened by a few pixels, and how much of one mask's ink lies
// on another's. Pure: pages, segments and bytes in, pixels out.
//
// A picture is a grid of ink colours, row 0 at the top of the sheet as it is printed; a pixel
// holds the PCL planes' colour bits (1 cyan, 2 magenta, 4 yellow, 8 black; 0 is paper), so a
// picture is also a page of the KCMY set-up that pclview's PNG writer takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pcl_job.h"
#include "plotter_stream.h"

namespace inkimage {

// Ink colour bits of a pixel.
inline constexpr std::uint8_t CYAN = 1;
inline constexpr std::uint8_t MAGENTA = 2;
inline constexpr std::uint8_t YELLOW = 4;
inline constexpr std::uint8_t BLACK = 8;

struct Picture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> ink;  // width x height, row by row from the top

  std::uint8_t at(std::int32_t x, std::int32_t row) const {
    return ink[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)];
  }
  std::size_t inkCount() const;
};

// The page shrunk by `factor` (1 or more) on each axis: a pixel takes every ink of its block.
Picture shrinkPage(const pclview::Page& page, std::int32_t factor);

// The colour a plotter pen draws in, in a picture: near plotview's, pen 1 red, 2 blue, 3 green.
std::uint8_t penInk(int pen);

// The segments of a plot, drawn on a sheet of `widthSteps` x `heightSteps` steps (plotter Y
// upward, (0, 0) at the lower left) shrunk by `factor`: each segment one pixel wide. Segments
// reaching off the sheet are cut at its edge.
Picture drawSegments(const plotview::Simulation& plot, std::int64_t widthSteps,
                     std::int64_t heightSteps, std::int32_t factor);

// A Netpbm image (P1, P4 bitmap; P2, P5 grey; P3, P6 colour) as ink: black bits, and grey or
// colour pixels darker than white, are black ink. False with `error` for anything else.
bool readNetpbm(const std::vector<std::uint8_t>& bytes, Picture& picture, std::string& error);

// Every pixel within `radius` pixels (in both axes) of ink becomes ink (black where it had none).
Picture widen(const Picture& picture, std::int32_t radius);

// Of the ink pixels of `a`, the fraction that lie on ink of `b` (the two of the same size; a
// picture without ink counts as wholly covered).
double inkCoveredBy(const Picture& a, const Picture& b);

// The picture as a KCMY page (for pclview::writePng), at `resolution` dots per inch.
pclview::Page asPage(const Picture& picture, int resolution);

}  // namespace inkimage
