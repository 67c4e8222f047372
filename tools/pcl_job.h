// A reader of PCL raster jobs as the raster driver writes them: the pages they print, pixel by
// pixel. Pure: bytes in, pages out.
//
// What it reads: printer reset (ESC E) opening and closing each job; resolution (*t#R); the
// colour set-ups configure image data (*v6W, device RGB indexed by pixel with 1, 2, 4 or 8 bits
// an index) and simple colour (*r-3U device CMY, *r-4U device KCMY); cursor position (*p#X,
// *p#Y); source raster width and height (*r#S, *r#T); compression method 0 (plain) and 1
// (run-length) (*b#M); start and end of raster graphics (*r#A, *rB, *rC); and rows as
// transfers by plane (*b#V) ending with a transfer by row (*b#W). Combined forms such as
// *p0x0Y are read as their parts.
//
// It is stricter than a printer, so that it can check a job: anything else is an error, and so
// is a row whose plane data do not decode to exactly the bytes that the raster width needs, a
// row with more or fewer transfers than the set-up has planes, raster data outside raster
// graphics, and a job that stops before its closing reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "raster_modes.h"

namespace pclview {

// The colour set-up of a page is one of the raster driver's colour modes (raster_modes.h), whose
// rows say how many planes a row has and in which order they come:
//   COLOR_MODE_INDEXED  one plane, a palette index per pixel; default palette: index bit 0 red,
//                       1 green, 2 blue (0 black, 7 white)
//   COLOR_MODE_CMY      three planes: cyan, magenta, yellow
//   COLOR_MODE_KCMY     four planes, black first
using rasterjet::ColorMode;

struct Page {
  ColorMode setup = rasterjet::COLOR_MODE_CMY;
  int bitsPerIndex = 1;             // COLOR_MODE_INDEXED only
  int resolution = 0;               // dots per inch, 0 if the job names none
  std::int32_t width = 0;           // pixels
  std::int32_t height = 0;          // rows received
  std::int32_t compressedRows = 0;  // rows sent in compression method 1 (all of their planes)
  // Row by row as printed (the first row received first), one byte a pixel: the palette index
  // in the indexed mode; in the planar modes bit p for plane p of the driver's page: bit 0 cyan,
  // bit 1 magenta, bit 2 yellow, bit 3 black.
  std::vector<std::uint8_t> pixels;

  std::uint8_t pixel(std::int32_t x, std::int32_t row) const {
    return pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

struct JobError {
  std::size_t offset = 0;  // of the command, or of the byte, at fault
  std::string message;
};

// Reads every job in `data`, one page each. Returns false at the first error, with `error`
// giving its byte offset; `pages` then holds the jobs completed before it.
bool readJobs(const std::uint8_t* data, std::size_t size, std::vector<Page>& pages,
              JobError& error);

// The colour a pixel value prints as.
struct Rgb {
  std::uint8_t r, g, b;
};
Rgb pixelColor(ColorMode setup, std::uint8_t pixel);

const char* setupName(ColorMode setup);

}  // namespace pclview
