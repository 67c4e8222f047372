#include "raster_page.h"

namespace rasterjet {
namespace {

constexpr double kUnitFactors[] = {0.0, 0.0254, 0.254, 2.54, 25.4, 1.0 / 12.0, 1.0};
constexpr std::int32_t kUnitFactorCount = sizeof kUnitFactors / sizeof kUnitFactors[0];

struct RasterMode {
  std::int32_t code;
  std::int32_t colorMode;
  std::int32_t compressRows;
};

constexpr RasterMode kRasterModes[] = {
    {80, COLOR_MODE_CMY, 1},     {81, COLOR_MODE_CMY, 0},  {82, COLOR_MODE_INDEXED, 1},
    {83, COLOR_MODE_INDEXED, 0}, {84, COLOR_MODE_KCMY, 1}, {85, COLOR_MODE_KCMY, 0},
};

// The largest block the driver allocates: every byte offset into it fits an int32.
constexpr std::int64_t kMaxBlock = 0x7FFFFFFF;

// trunc(size / step + 0.5) as the last dot index of a page side, when it is at least 1 and fits
// an int32 with room for the extra dot of the inclusive extent.
bool lastDot(double size, double step, std::int32_t& last) {
  const double steps = size / step + 0.5;
  // Also false for NaN.
  if (!(steps >= 1.0 && steps < 2147483647.0)) return false;
  last = static_cast<std::int32_t>(steps);
  return true;
}

}  // namespace

double unitFactor(std::int32_t unitsCode) {
  if (unitsCode < 0 || unitsCode >= kUnitFactorCount) return 0.0;
  return kUnitFactors[unitsCode];
}

std::uint32_t sizePage(const PageSettings& settings, RasterPage& page) {
  page.dotScale = unitFactor(settings.unitsCode) / (settings.stepSizeX * 2.54);
  page.colorMode = COLOR_MODE_CMY;  // any other code: CMY without compression
  page.compressRows = 0;
  for (const RasterMode& mode : kRasterModes) {
    if (mode.code == settings.rasterModeCode) {
      page.colorMode = mode.colorMode;
      page.compressRows = mode.compressRows;
    }
  }

  std::int32_t xMax = 0;
  std::int32_t yMax = 0;
  std::int64_t bytesPerRow = 0;
  std::int64_t planeSize = 0;
  std::int64_t block = 0;
  bool fits = lastDot(settings.paperWidth, settings.stepSizeX, xMax) &&
              lastDot(settings.paperHeight, settings.stepSizeY, yMax);
  if (fits) {
    const std::int64_t w = std::int64_t{xMax} + 1;
    const std::int64_t h = std::int64_t{yMax} + 1;
    const bool indexed = page.colorMode == COLOR_MODE_INDEXED;
    bytesPerRow = indexed ? (w + 1) / 2 : (w + 7) / 8;
    planeSize = bytesPerRow * h;  // below 2^62
    const std::int64_t planes = indexed ? 1 : page.colorMode == COLOR_MODE_KCMY ? 4 : 3;
    fits = planeSize <= kMaxBlock && planes * planeSize <= kMaxBlock;
    block = planes * planeSize;
  }
  if (!fits) {
    page.bounds = RasterBounds{0, 0, 0, 0};
    page.bytesPerRow = 0;
    page.planeOffset1 = page.planeOffset2 = page.planeOffset3 = 0;
    return 0;
  }
  page.bounds = RasterBounds{0, 0, xMax, yMax};
  page.bytesPerRow = static_cast<std::int32_t>(bytesPerRow);
  if (page.colorMode != COLOR_MODE_INDEXED) {
    page.planeOffset1 = static_cast<std::int32_t>(planeSize);
    page.planeOffset2 = static_cast<std::int32_t>(2 * planeSize);
    if (page.colorMode == COLOR_MODE_KCMY)
      page.planeOffset3 = static_cast<std::int32_t>(3 * planeSize);
  }
  return static_cast<std::uint32_t>(block);
}

std::uint8_t fillByte(std::int32_t colorMode) {
  return colorMode == COLOR_MODE_INDEXED ? 0x77 : 0x00;
}

std::int32_t colorIndexForPen(std::int32_t colorMode, std::int32_t pen) {
  const std::int32_t bits = pen & 7;
  return colorMode == COLOR_MODE_INDEXED ? 7 - bits : bits;
}

PlaneDispatch planesToDraw(const RasterPage& page) {
  PlaneDispatch d;
  if (page.colorMode == COLOR_MODE_INDEXED) {
    d.count = 1;
    d.planeOffsets[0] = 0;
    d.bitsPerPixel = 4;
    d.value = page.colorIndex;
    return d;
  }
  if (page.colorMode == COLOR_MODE_KCMY && page.colorIndex == 7) {
    d.count = 1;
    d.planeOffsets[0] = page.planeOffset3;
    return d;
  }
  const std::int32_t offsets[3] = {0, page.planeOffset1, page.planeOffset2};
  for (int bit = 0; bit < 3; ++bit) {
    if ((page.colorIndex & (1 << bit)) != 0) d.planeOffsets[d.count++] = offsets[bit];
  }
  return d;
}

}  // namespace rasterjet
