// Writes a page read from a PCL job as a PNG (libpng): 8-bit palette colour, one palette entry
// for each pixel value the set-up can have, in the colours the printer prints them.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "pcl_job.h"

namespace pclview {

// A PNG written to a stream a row at a time: begin(), then page.height rows, then end(). Each
// call returns false with `error` set when libpng or the stream fails; the writer is then done.
class PngWriter {
 public:
  PngWriter() = default;
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // `page` gives the size, the set-up and the resolution; it must have rows.
  bool begin(std::ostream& out, const Page& page, std::string& error);
  // One row of page.width pixel values.
  bool row(const std::uint8_t* pixels, std::string& error);
  bool end(std::string& error);

 private:
  void destroy();
  void* png_ = nullptr;   // png_structp
  void* info_ = nullptr;  // png_infop
};

// Writes `page` with its pixels to `path` (whole or not at all); false with `error` set when the
// page has no rows or the file cannot be written.
bool writePng(const Page& page, const std::filesystem::path& path, std::string& error);

}  // namespace pclview
