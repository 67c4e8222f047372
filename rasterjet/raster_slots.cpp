#include "raster_slots.h"

#include <cstring>
#include <limits>

#include "host_services.h"
#include "pcl_writer.h"

namespace rasterjet {
namespace {

RasterPage gPage;

// Back to "no page held"; colorMode, compressRows, dotScale and rasterServices stay.
void resetPageFields(RasterPage& page) {
  page.pageBits = nullptr;
  page.bounds = RasterBounds{0, 0, 0, 0};
  page.bytesPerRow = 0;
  page.lineWeight = 0;
  page.colorIndex = 0;
  page.planeOffset1 = 0;
  page.planeOffset2 = 0;
  page.planeOffset3 = 0;
}

// The plane dispatch: one rasteriser call for each plane that the colour index selects. The
// function address is fetched from the host's record at every call.
void drawIntoPlanes(const PlotPoint* points, std::int32_t count, std::int32_t width) {
  const RasterPage& page = gPage;
  if (page.pageBits == nullptr || page.rasterServices == nullptr) return;
  const PlaneDispatch planes = planesToDraw(page);
  for (std::int32_t i = 0; i < planes.count; ++i) {
    const RasterizeLineStringFn rasterize = page.rasterServices->rasterizeLineString;
    if (rasterize == nullptr) return;
    rasterize(points, count, &page.bounds, page.pageBits + planes.planeOffsets[i], page.bytesPerRow,
              planes.bitsPerPixel, 0, planes.value, width);
  }
}

bool fitsInt32(std::int64_t v) {
  return v >= INT32_MIN && v <= INT32_MAX;
}

}  // namespace

RasterPage& pageState() {
  return gPage;
}

void installRasterServices(RasterServices* services) {
  gPage.rasterServices = services;
}

std::int32_t ORV_CDECL beginPlot(std::int32_t* hostValue) noexcept {
  if (hostValue != nullptr) *hostValue = kBeginPlotHostValue;
  RasterPage& page = gPage;
  if (page.pageBits != nullptr) {
    // The last plot did not end: its page goes back unwritten, so that nothing leaks.
    dlmSystem_orvFree(page.pageBits);
    page.pageBits = nullptr;
  }
  const PlotStat* stat = plotStatP;
  // The record holds entries 0 to 4 only: any other index names no sheet, and reading it would
  // read other fields of the record or beyond it. Such a sheet has no size, so no page is held.
  const std::int32_t paperIndex = stat->paperIndex;
  const bool knownSheet = paperIndex >= 0 && paperIndex < kPaperSizeCount;
  const double noSize = std::numeric_limits<double>::quiet_NaN();
  const double width = knownSheet ? stat->paperSizes[paperIndex].width : noSize;
  const double height = knownSheet ? stat->paperSizes[paperIndex].height : noSize;
  const PageSettings settings{width,           height,          stat->stepSizeX,
                              stat->stepSizeY, stat->unitsCode, stat->rasterModeCode};
  const std::uint32_t blockSize = sizePage(settings, page);
  if (blockSize == 0) return kNoPage;
  auto* bits = static_cast<std::uint8_t*>(dlmSystem_orvMalloc(blockSize));
  if (bits == nullptr) return kNoPage;
  std::memset(bits, fillByte(page.colorMode), blockSize);
  page.pageBits = bits;
  return kPageReady;
}

void ORV_CDECL endPlot() noexcept {
  RasterPage& page = gPage;
  if (page.pageBits != nullptr) {
    writePclPage(page);
    dlmSystem_orvFree(page.pageBits);
  }
  resetPageFields(page);
}

void ORV_CDECL selectPen(std::int32_t pen) noexcept {
  plotStatP->currentPen = static_cast<std::int16_t>(static_cast<std::uint16_t>(pen));
  gPage.colorIndex = colorIndexForPen(gPage.colorMode, pen);
}

void ORV_CDECL setLineWeight(std::int32_t width) noexcept {
  gPage.lineWeight = width;
}

void ORV_CDECL drawLineString(const PointList* list) noexcept {
  if (list == nullptr) return;
  drawIntoPlanes(list->points, list->count, gPage.lineWeight);
}

void ORV_CDECL drawPoints(const PointList* list) noexcept {
  if (list == nullptr || list->points == nullptr || gPage.pageBits == nullptr) return;
  const double half = plotStatP->dotSize * gPage.dotScale / 2.0;
  // h = trunc(half) and 2h must fit an int32, so -2^30 <= h < 2^30; false for NaN too.
  if (!(half > -1073741825.0 && half < 1073741824.0)) return;
  const auto h = static_cast<std::int32_t>(half);
  for (std::int32_t i = 0; i < list->count; ++i) {
    const PlotPoint p = list->points[i];
    const std::int64_t left = std::int64_t{p.x} - h;
    const std::int64_t right = std::int64_t{p.x} + h;
    const std::int64_t y = std::int64_t{p.y} + h;
    if (!fitsInt32(left) || !fitsInt32(right) || !fitsInt32(y)) continue;
    const PlotPoint stroke[2] = {{static_cast<std::int32_t>(left), static_cast<std::int32_t>(y)},
                                 {static_cast<std::int32_t>(right), static_cast<std::int32_t>(y)}};
    drawIntoPlanes(stroke, 2, 2 * h);
  }
}

}  // namespace rasterjet
