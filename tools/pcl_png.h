// Writes a page read from a PCL job as a PNG (libpng): 8-bit palette colour, one palette entry
// for each pixel value the set-up can have, in the colours the printer prints them.
#pragma once

#include <string>

#include "pcl_job.h"

namespace pclview {

// Writes `page` to `path`; false with `error` set when the page has no rows or the file cannot
// be written.
bool writePng(const Page& page, const std::string& path, std::string& error);

}  // namespace pclview
