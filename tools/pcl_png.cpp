#include "pcl_png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace pclview {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng reports errors by longjmp to the setjmp in writeRows, which holds no object that needs
// a destructor.
bool writeRows(std::FILE* file, const Page& page, const png_color* palette, int paletteSize,
               std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    error = "cannot start libpng";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "libpng failed to write the image";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(page.width),
               static_cast<png_uint_32>(page.height), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, paletteSize);
  if (page.resolution > 0) {
    // dots per inch to dots per metre
    const auto perMetre = static_cast<png_uint_32>(page.resolution / 0.0254 + 0.5);
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  for (std::int32_t row = 0; row < page.height; ++row) {
    png_write_row(png, page.pixels.data() + static_cast<std::size_t>(row) * page.width);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const Page& page, const std::string& path, std::string& error) {
  if (page.height == 0 || page.width == 0) {
    error = "the page has no rows";
    return false;
  }
  // Every value a pixel of the set-up can hold gets its entry.
  const int entries = page.setup == rasterjet::COLOR_MODE_INDEXED
                          ? 1 << page.bitsPerIndex
                          : 1 << rasterjet::colorModeInfo(page.setup).planes;
  std::vector<png_color> palette(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i) {
    const Rgb c = pixelColor(page.setup, static_cast<std::uint8_t>(i));
    palette[static_cast<std::size_t>(i)] = png_color{c.r, c.g, c.b};
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  if (!writeRows(file.get(), page, palette.data(), entries, error)) return false;
  if (std::fclose(file.release()) != 0) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace pclview
