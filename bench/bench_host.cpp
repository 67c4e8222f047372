// A host for the benchmarks: the services the raster driver calls, as cheap as a real host's
// could be. The plot output goes into a 64 KiB ring (as into a spooler's buffer), so the job
// costs what writing it costs and nothing is kept; the allocator counts the bytes it hands out
// and, like the heap of a long-running host, keeps the memory that is given back for the next
// page instead of returning it to the system (glibc would unmap a page-sized block on free and
// map and fault it in afresh for the next).
#include "bench_host.h"

#include <malloc.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "host_services.h"
#include "rasterizer.h"

namespace {

PlotStat gPlotStat{};
std::uint8_t gRing[64 * 1024];
std::size_t gRingAt = 0;
std::uint64_t gBytesWritten = 0;
std::uint64_t gWrites = 0;
std::unordered_map<void*, std::size_t> gBlocks;
std::size_t gLive = 0;
std::size_t gPeak = 0;

}  // namespace

PlotStat* plotStatP = &gPlotStat;

namespace {

// The stand-in's rasteriser as the host's service, without its trace.
std::int32_t ORV_CDECL rasterizeService(const PlotPoint* points, std::int32_t count,
                                        const RasterBounds* bounds, std::uint8_t* plane,
                                        std::int32_t bytesPerRow, std::int32_t bitsPerPixel,
                                        std::int32_t reserved, std::int32_t value,
                                        std::int32_t width) {
  return orvhost::rasterizeLineString(points, count, bounds, plane, bytesPerRow, bitsPerPixel,
                                      reserved, value, width);
}
RasterServices gRasterServices{};

}  // namespace

std::int32_t ORV_CDECL orvPlot_writeCommand(const void* bytes, std::int32_t count) {
  if (count <= 0) return 0;
  const auto* data = static_cast<const std::uint8_t*>(bytes);
  std::size_t left = static_cast<std::size_t>(count);
  while (left > 0) {
    const std::size_t piece = std::min(left, sizeof gRing - gRingAt);
    std::memcpy(gRing + gRingAt, data, piece);
    gRingAt = (gRingAt + piece) % sizeof gRing;
    data += piece;
    left -= piece;
  }
  gBytesWritten += static_cast<std::uint64_t>(count);
  ++gWrites;
  return count;
}

void* ORV_CDECL dlmSystem_orvMalloc(std::uint32_t size) {
  static const bool keepMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);  // large blocks from the heap, not from mmap
    mallopt(M_TRIM_THRESHOLD, -1);       // never hand the heap's top back
    return true;
  }();
  (void)keepMemory;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) return nullptr;
  gBlocks[block] = size;
  gLive += size;
  if (gLive > gPeak) gPeak = gLive;
  return block;
}

void ORV_CDECL dlmSystem_orvFree(void* block) {
  const auto found = gBlocks.find(block);
  if (found != gBlocks.end()) {
    gLive -= found->second;
    gBlocks.erase(found);
  }
  std::free(block);
}

void ORV_CDECL dlmSystem_displayError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

void ORV_CDECL orvUtil_beep(std::int32_t) {}

char* ORV_CDECL orvLibrary_strchr(const char* text, std::int32_t ch) {
  return const_cast<char*>(std::strchr(text, ch));
}

namespace bench {

PlotStat& plotStat() {
  return gPlotStat;
}
RasterServices* rasterServices() {
  gRasterServices.rasterizeLineString = &rasterizeService;
  return &gRasterServices;
}
std::uint64_t bytesWritten() {
  return gBytesWritten;
}
std::uint64_t writes() {
  return gWrites;
}
std::size_t liveBytes() {
  return gLive;
}
std::size_t peakBytes() {
  return gPeak;
}
void resetPeak() {
  gPeak = gLive;
}

}  // namespace bench
