/*
 * Encodes rows of pixel values as an 8-bit palette PNG on a stream, through libpng.
 * PngWriter::begin() creates the libpng structures, builds the palette and writes the head; row()
 * adds one row at a time, and end() writes the tail and frees the structures. The methods share
 * png_, which is null before begin(), after end() and after a libpng failure, and row() and end()
 * refuse to run while it is null. writePng() drives this order for a page held in memory and
 * commits the file only once the image is complete.
 */
#include "pcl_png.h"

#include <png.h>

#include <vector>

#include "output_files.h"

namespace pclview {
namespace {

// A failed write becomes a libpng error here, which jumps to the setjmp of the PngWriter method
// under way and so turns into its false return.
void writeToStream(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::ostream*>(png_get_io_ptr(png));
  out->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
  if (!*out) png_error(png, "the file cannot be written");
}

void flushStream(png_structp png) {
  static_cast<std::ostream*>(png_get_io_ptr(png))->flush();
}

}  // namespace

// libpng reports errors by longjmp to the setjmp of the call under way; the functions below
// hold no object with a destructor across their libpng calls.

PngWriter::~PngWriter() {
  destroy();
}

// Nulling both members makes a second call do nothing, so begin(), the error paths and the
// destructor can all call it. info may be null when begin() fails halfway; libpng accepts that.
void PngWriter::destroy() {
  if (png_ == nullptr) return;
  auto png = static_cast<png_structp>(png_);
  auto info = static_cast<png_infop>(info_);
  png_destroy_write_struct(&png, &info);
  png_ = nullptr;
  info_ = nullptr;
}

bool PngWriter::begin(std::ostream& out, const Page& page, std::string& error) {
  destroy();
  if (page.height == 0 || page.width == 0) {
    error = "the page has no rows";
    return false;
  }
  // Every value a pixel of the set-up can hold gets its entry.
  const int entries = page.setup == rasterjet::COLOR_MODE_INDEXED
                          ? 1 << page.bitsPerIndex
                          : 1 << rasterjet::colorModeInfo(page.setup).planes;
  // 256 is the largest case: 8 bits an index give 1 << 8 entries, while four planes give 1 << 4 =
  // 16.
  png_color palette[256];
  for (int i = 0; i < entries; ++i) {
    const Rgb c = pixelColor(page.setup, static_cast<std::uint8_t>(i));
    palette[i] = png_color{c.r, c.g, c.b};
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    error = "cannot start libpng";
    return false;
  }
  png_ = png;
  png_infop info = png_create_info_struct(png);
  info_ = info;
  // setjmp returns 0 at first; an error in a later libpng call of this method comes back here with
  // a nonzero value. png_ and info_ are stored before this point so that destroy() can free them.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    destroy();
    error = "libpng failed to write the image";
    return false;
  }
  // The reader's limits decide how large a page may be, not libpng's defaults.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_write_fn(png, &out, writeToStream, flushStream);
  png_set_IHDR(png, info, static_cast<png_uint_32>(page.width),
               static_cast<png_uint_32>(page.height), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, entries);
  if (page.resolution > 0) {
    // dots per inch to dots per metre
    const auto perMetre = static_cast<png_uint_32>(page.resolution / 0.0254 + 0.5);
    // For example, 300 dpi gives 300 / 0.0254 + 0.5 = 11811.5, cut to 11811.
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  return true;
}

bool PngWriter::row(const std::uint8_t* pixels, std::string& error) {
  auto png = static_cast<png_structp>(png_);
  if (png == nullptr) {
    error = "no image begun";
    return false;
  }
  // Each method sets its own jump target, because the one set in begin() is no longer valid once
  // begin() has returned.
  if (setjmp(png_jmpbuf(png))) {
    destroy();
    error = "libpng failed to write the image";
    return false;
  }
  png_write_row(png, pixels);
  return true;
}

bool PngWriter::end(std::string& error) {
  auto png = static_cast<png_structp>(png_);
  if (png == nullptr) {
    error = "no image begun";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    destroy();
    error = "libpng failed to write the image";
    return false;
  }
  png_write_end(png, nullptr);
  destroy();
  return true;
}

bool writePng(const Page& page, const std::filesystem::path& path, std::string& error) {
  viewers::OutputFiles files;
  std::ofstream* out = files.open(path, error);
  if (out == nullptr) return false;
  PngWriter png;
  if (!png.begin(*out, page, error)) return false;
  for (std::int32_t r = 0; r < page.height; ++r) {
    if (!png.row(page.pixels.data() + static_cast<std::size_t>(r) * page.width, error)) {
      return false;
    }
  }
  // The order matters: commit() is reached only after end() has written the tail of the PNG.
  return png.end(error) && files.commit(error);
}

}  // namespace pclview
