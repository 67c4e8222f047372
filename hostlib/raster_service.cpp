/*
 * Puts a trace line in front of the rasterizer that modules reach through the RasterServices
 * table. The table's entry points to rasterizeService, which records its arguments as text when
 * tracing is on and then passes them all to rasterizeLineString, whose result it returns. The
 * plane is traced relative to the last block from orvMalloc, a raw address being liable to differ
 * between runs.
 */
#include "raster_service.h"

#include <string>

#include "host_state.h"
#include "rasterizer.h"

namespace orvhost {
namespace {

std::string formatTrace(const PlotPoint* points, std::int32_t count, const RasterBounds* bounds,
                        const std::uint8_t* plane, std::int32_t bytesPerRow,
                        std::int32_t bitsPerPixel, std::int32_t value, std::int32_t width) {
  std::string line = "rasterize count=" + std::to_string(count) + " bounds=";
  if (bounds == nullptr) {
    line += "null";
  } else {
    line += std::to_string(bounds->xMin) + "," + std::to_string(bounds->yMin) + "," +
            std::to_string(bounds->xMax) + "," + std::to_string(bounds->yMax);
  }
  const std::uint8_t* block = hostState().lastBlock;
  line += " plane=";
  if (block == nullptr || plane == nullptr) {
    line += plane == nullptr ? "null" : "unknown";
  } else {
    // Subtracts as 64-bit integers, since the plane may lie outside the block, where pointer
    // subtraction is undefined. A block at 0x1000 gives "+16" for a plane at 0x1010 and "-16" for
    // one at 0x0FF0; to_string supplies the minus sign itself.
    const std::int64_t offset = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(plane)) -
                                static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(block));
    line += (offset >= 0 ? "+" : "") + std::to_string(offset);
  }
  line += " bytesPerRow=" + std::to_string(bytesPerRow) + " bpp=" + std::to_string(bitsPerPixel) +
          " value=" + std::to_string(value) + " width=" + std::to_string(width) + " points=";
  if (points != nullptr) {
    // Points come out as "0,0 10,5"; a count of zero or less leaves the list empty.
    for (std::int32_t i = 0; i < count; ++i) {
      if (i > 0) line += ' ';
      line += std::to_string(points[i].x) + "," + std::to_string(points[i].y);
    }
  }
  return line;
}

}  // namespace

std::int32_t ORV_CDECL rasterizeService(const PlotPoint* points, std::int32_t count,
                                        const RasterBounds* bounds, std::uint8_t* plane,
                                        std::int32_t bytesPerRow, std::int32_t bitsPerPixel,
                                        std::int32_t reserved, std::int32_t value,
                                        std::int32_t width) {
  HostState& host = hostState();
  if (host.tracing) {
    host.traceLine(
        formatTrace(points, count, bounds, plane, bytesPerRow, bitsPerPixel, value, width));
  }
  return rasterizeLineString(points, count, bounds, plane, bytesPerRow, bitsPerPixel, reserved,
                             value, width);
}

// Runs while hostState() is still constructing its record, so it must not call hostState():
// re-entering the initialisation of a local static is undefined. Taking the address of
// rasterizeService is fine, as that function runs only later.
RasterServices standinRasterServices() {
  RasterServices services{};
  services.rasterizeLineString = &rasterizeService;
  return services;
}

}  // namespace orvhost
