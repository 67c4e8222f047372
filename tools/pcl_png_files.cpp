/*
 * Converts a file of print jobs to PNG images in two passes over the same reader. The first
 * decodes every job without a row sink, to find errors and collect the page sizes; the second
 * seeks back to the start and decodes again, with PngRows passing each row to a PngWriter. The
 * output files are opened one by one during the second pass and committed together after the last
 * page.
 */
#include "pcl_png_files.h"

#include "output_files.h"
#include "pcl_png.h"

namespace pclview {
namespace {

std::string atOffset(std::uint64_t offset, const std::string& message) {
  return "offset " + std::to_string(offset) + ": " + message;
}

// Hands each row to the PNG as it is decoded.
class PngRows : public RowSink {
 public:
  PngRows(PngWriter& png, std::string& error) : png_(png), error_(error) {}
  void row(const Page&, const std::uint8_t* pixels) override {
    // row() cannot return a failure to readJob, so it is kept in ok_. Later rows are then dropped,
    // and error_ keeps the first message.
    if (ok_) ok_ = png_.row(pixels, error_);
  }
  bool ok() const { return ok_; }

 private:
  PngWriter& png_;
  std::string& error_;
  bool ok_ = true;
};

}  // namespace

bool writePageImages(viewers::ByteReader& in, const std::filesystem::path& input,
                     const std::filesystem::path& out, const ReadLimits& limits,
                     std::vector<Page>& pages, std::string& error) {
  // First every job, so that nothing is written for a malformed one; and each page's size,
  // which the head of its image needs.
  pages.clear();
  JobError jobError;
  for (;;) {
    const std::uint64_t start = in.offset();
    Page page;
    const JobResult result = readJob(in, limits, page, nullptr, jobError);
    if (result == JobResult::END) break;
    if (result == JobResult::ERROR) {
      error = atOffset(jobError.offset, jobError.message);
      return false;
    }
    if (page.height == 0) {
      error = atOffset(start, "page " + std::to_string(pages.size() + 1) + " has no rows");
      return false;
    }
    // Tested before the page is added, so exactly kMaxOutputFiles pages pass and the next one is
    // refused.
    if (pages.size() == viewers::kMaxOutputFiles) {
      error = atOffset(
          start, "more than " + std::to_string(viewers::kMaxOutputFiles) + " pages in one file");
      return false;
    }
    pages.push_back(page);
  }
  if (in.failed()) {
    error = "the file could not be read to its end";
    return false;
  }
  if (pages.empty()) {
    error = atOffset(0, in.size() == 0 ? "the file is empty" : "no job in the file");
    return false;
  }
  // Every output name is compared with the input before the first file is opened, since the input
  // is read again below.
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (viewers::sameFile(viewers::numberedPath(out, i), input)) {
      error = "the output " + viewers::displayPath(viewers::numberedPath(out, i)) +
              " is the input itself";
      return false;
    }
  }

  // Then the images, a row at a time.
  viewers::OutputFiles files;
  in.seek(0);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    std::ofstream* file = files.open(viewers::numberedPath(out, i), error);
    if (file == nullptr) return false;
    PngWriter png;
    if (!png.begin(*file, pages[i], error)) return false;
    PngRows rows(png, error);
    // Only the rows of this second reading are used; the head needed the height before the first
    // row, so begin() took pages[i].
    Page page;
    if (readJob(in, limits, page, &rows, jobError) != JobResult::PAGE) {
      error = in.failed() ? "the file could not be read to its end"
                          : atOffset(jobError.offset, jobError.message);
      return false;
    }
    // ok() comes first, so that end() is not called after a failed row and cannot replace its
    // message.
    if (!rows.ok() || !png.end(error)) {
      error = viewers::displayPath(viewers::numberedPath(out, i)) + ": " + error;
      return false;
    }
  }
  return files.commit(error);
}

}  // namespace pclview
