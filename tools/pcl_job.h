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
// graphics, a set-up command (resolution, colour set-up, raster width or height) inside or after
// the raster graphics, a job that stops before its closing reset, and a page larger than the
// limits that the reader is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "byte_reader.h"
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
  std::int32_t declaredHeight = 0;  // source raster height (*r#T), 0 if the job names none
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
  std::uint64_t offset = 0;  // of the command, or of the byte, at fault
  std::string message;
};

// How large a page the reader takes. A page larger than that is refused where its size becomes
// known: at its raster width (*r#S), its declared height (*r#T) or the row that goes past the
// limit, before any memory is taken for it.
struct ReadLimits {
  std::uint64_t maxPixels = kDefaultMaxPixels;  // width x height
  static constexpr std::uint64_t kDefaultMaxPixels = std::uint64_t{1} << 28;
  // Rows wider than this are refused whatever maxPixels allows, so that the memory for one row
  // stays small: about 2 bytes a pixel.
  static constexpr std::int32_t kMaxWidth = 1 << 20;
};

// What receives the rows of a page as they are read, one at a time.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // One row as printed (rows come in the order received), page.width bytes, one a pixel, as
  // Page::pixels holds them. `page` has every field but pixels and height set so far.
  virtual void row(const Page& page, const std::uint8_t* pixels) = 0;
};

enum class JobResult {
  PAGE,   // a whole job was read: its page in `page`
  END,    // there is no byte left to read
  ERROR,  // the job is malformed or its page too large: `error` tells where
};

// Reads the one job that starts at the reader's offset, up to and including its closing reset.
// `page` gets everything but the pixels; each row goes to `rows` (if not null) as soon as it is
// complete. Memory: one row, whatever the size of the page.
JobResult readJob(viewers::ByteReader& in, const ReadLimits& limits, Page& page, RowSink* rows,
                  JobError& error);

// Reads every job in `data`, one page each, with its pixels. Returns false at the first error,
// with `error` giving its byte offset; `pages` then holds the jobs completed before it.
bool readJobs(const std::uint8_t* data, std::size_t size, std::vector<Page>& pages, JobError& error,
              const ReadLimits& limits = ReadLimits{});

// The colour a pixel value prints as.
struct Rgb {
  std::uint8_t r, g, b;
};
Rgb pixelColor(ColorMode setup, std::uint8_t pixel);

const char* setupName(ColorMode setup);

}  // namespace pclview
