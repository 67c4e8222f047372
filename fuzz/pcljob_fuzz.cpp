// Fuzz target `pcljob`: pclview's reader of PCL raster jobs on arbitrary bytes, job by job with
// the rows handed over one at a time as pclview writes its images, and whole in memory.
//
// Bytes are either read as complete jobs or rejected at an offset within them, with a message.
// Every page read holds together: its rows are width pixels each, as many as its height, each
// pixel a value that its colour set-up can hold, no more rows compressed than received, and
// both ways of reading give the same pages. Memory stays within the reader's limits (one row
// at a time, job by job).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "byte_reader.h"
#include "fuzz_check.h"
#include "pcl_job.h"

using fuzzcheck::require;

namespace {

unsigned pixelLimit(const pclview::Page& page) {
  if (page.setup == rasterjet::COLOR_MODE_INDEXED) return 1u << page.bitsPerIndex;
  return page.setup == rasterjet::COLOR_MODE_KCMY ? 16 : 8;
}

// Takes the rows of one page as they come and checks each.
class CheckedRows : public pclview::RowSink {
 public:
  void row(const pclview::Page& page, const std::uint8_t* pixels) override {
    require(page.width >= 1, "a row of a page %d pixels wide", page.width);
    if (width_ == 0) width_ = page.width;
    require(page.width == width_, "a row %d pixels wide in a page of rows %d wide", page.width,
            width_);
    const unsigned limit = pixelLimit(page);
    for (std::int32_t x = 0; x < page.width; ++x) {
      if (pixels[x] >= limit) {
        require(false, "pixel value %u in a %s page", pixels[x], pclview::setupName(page.setup));
      }
    }
    pixels_.insert(pixels_.end(), pixels, pixels + page.width);
    ++rows_;
  }
  std::int32_t rows() const { return rows_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

 private:
  std::int32_t width_ = 0;
  std::int32_t rows_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<pclview::Page> pages;
  pclview::JobError error;
  const bool ok = pclview::readJobs(data, size, pages, error);
  if (!ok) {
    require(error.offset <= size, "%zu bytes rejected at offset %llu", size,
            static_cast<unsigned long long>(error.offset));
    require(!error.message.empty(), "rejected at offset %llu without a message",
            static_cast<unsigned long long>(error.offset));
  }
  for (const pclview::Page& page : pages) {
    require(page.width >= 1 && page.height >= 0, "a page of %d x %d", page.width, page.height);
    require(page.pixels.size() ==
                static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height),
            "a page of %d x %d with %zu pixels", page.width, page.height, page.pixels.size());
    require(page.compressedRows >= 0 && page.compressedRows <= page.height,
            "%d compressed rows of %d", page.compressedRows, page.height);
  }

  // Job by job, rows handed over as they come: the same pages.
  viewers::ByteReader in(data, size);
  const pclview::ReadLimits limits;
  for (std::size_t job = 0;; ++job) {
    pclview::Page page;
    CheckedRows rows;
    pclview::JobError jobError;
    const pclview::JobResult result = pclview::readJob(in, limits, page, &rows, jobError);
    if (result == pclview::JobResult::END) {
      require(ok && job == pages.size(), "job by job %zu pages, in memory %zu%s", job, pages.size(),
              ok ? "" : " and an error");
      break;
    }
    if (result == pclview::JobResult::ERROR) {
      require(!ok && job == pages.size() && jobError.offset == error.offset,
              "job by job an error at %llu after %zu pages, in memory %s at %llu after %zu",
              static_cast<unsigned long long>(jobError.offset), job, ok ? "none" : "one",
              static_cast<unsigned long long>(error.offset), pages.size());
      break;
    }
    require(job < pages.size(), "job by job more pages than the %zu in memory", pages.size());
    const pclview::Page& whole = pages[job];
    require(rows.rows() == page.height && page.width == whole.width &&
                page.height == whole.height && page.setup == whole.setup &&
                rows.pixels() == whole.pixels,
            "page %zu job by job: %d x %d, %d rows handed over; in memory %d x %d", job, page.width,
            page.height, rows.rows(), whole.width, whole.height);
  }
  return 0;
}
