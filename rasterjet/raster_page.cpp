#include "raster_page.h"

#include <limits>

namespace rasterjet {
namespace {

constexpr double kUnitFactors[] = {0.0, 0.0254, 0.254, 2.54, 25.4, 1.0 / 12.0, 1.0};
constexpr std::int32_t kUnitFactorCount = sizeof kUnitFactors / sizeof kUnitFactors[0];

// The largest block the driver allocates: every byte offset into it fits an int32.
constexpr std::int64_t kMaxBlock = 0x7FFFFFFF;

// trunc(size / step + 0.5) as the last dot index of a page side, when that can be computed: the
// step is a finite number above 0, and the index is at least 0 (a side of at least one dot; a
// sheet of under half a step is one dot wide) and fits an int32 with room for the extra dot of
// the inclusive extent.
bool lastDot(double size, double step, std::int32_t& last) {
  // Both conditions are also false for NaN.
  if (!(step > 0.0 && step <= std::numeric_limits<double>::max())) return false;
  const double steps = size / step + 0.5;
  if (!(steps > -1.0 && steps < 2147483647.0)) return false;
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
  const RasterMode& mode = rasterMode(settings.rasterModeCode);
  const ColorModeInfo& colors = *mode.colors;
  page.colorMode = colors.mode;
  page.compressRows = mode.compressRows ? 1 : 0;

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
    bytesPerRow = (w * colors.bitsPerDot + 7) / 8;
    planeSize = bytesPerRow * h;  // below 2^62
    fits = planeSize <= kMaxBlock && colors.planes * planeSize <= kMaxBlock;
    block = colors.planes * planeSize;
  }
  if (!fits) {
    page.bounds = RasterBounds{0, 0, 0, 0};
    page.bytesPerRow = 0;
    page.planeOffset1 = page.planeOffset2 = page.planeOffset3 = 0;
    return 0;
  }
  page.bounds = RasterBounds{0, 0, xMax, yMax};
  page.bytesPerRow = static_cast<std::int32_t>(bytesPerRow);
  std::int32_t* const offsets[] = {&page.planeOffset1, &page.planeOffset2, &page.planeOffset3};
  for (std::int32_t p = 1; p < colors.planes; ++p) {
    *offsets[p - 1] = static_cast<std::int32_t>(p * planeSize);
  }
  return static_cast<std::uint32_t>(block);
}

std::uint8_t fillByte(std::int32_t colorMode) {
  return colorModeInfo(colorMode).fillByte;
}

std::int32_t colorIndexForPen(std::int32_t colorMode, std::int32_t pen) {
  return colorModeInfo(colorMode).colorIndexOfPen[pen & 7];
}

PlaneDispatch planesToDraw(const RasterPage& page) {
  const ColorModeInfo& colors = colorModeInfo(page.colorMode);
  const std::int32_t offsets[kMaxPlanes] = {0, page.planeOffset1, page.planeOffset2,
                                            page.planeOffset3};
  const unsigned planes = colors.planesOfIndex[page.colorIndex & 7];
  PlaneDispatch d;
  for (std::int32_t p = 0; p < colors.planes; ++p) {
    if ((planes & (1u << p)) != 0) d.planeOffsets[d.count++] = offsets[p];
  }
  d.bitsPerPixel = colors.bitsPerDot;
  d.value = colors.bitsPerDot == 1 ? 1 : page.colorIndex;
  return d;
}

}  // namespace rasterjet
