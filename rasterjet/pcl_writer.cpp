#include "pcl_writer.h"

#include "host_services.h"
#include "pcl_commands.h"
#include "raster_modes.h"
#include "run_length.h"

namespace rasterjet {
namespace {

void writeBytes(const void* bytes, std::int32_t count) {
  orvPlot_writeCommand(bytes, count);
}

template <std::size_t N>
void writeCommand(const char (&command)[N]) {
  writeBytes(command, static_cast<std::int32_t>(N - 1));
}

void writeNumberCommand(const PclNumberCommand& command, std::int32_t value) {
  char text[kPclCommandRoom];
  writeBytes(text, formatPclCommand(text, command, value));
}

// The planes of one row in the order they are sent, as byte offsets from the row of plane 0.
struct RowPlanes {
  std::int32_t count;
  std::int32_t offsets[kMaxPlanes];
};

RowPlanes rowPlanes(const RasterPage& page) {
  const ColorModeInfo& colors = colorModeInfo(page.colorMode);
  const std::int32_t planeOffsets[kMaxPlanes] = {0, page.planeOffset1, page.planeOffset2,
                                                 page.planeOffset3};
  RowPlanes planes{colors.planes, {0, 0, 0, 0}};
  for (std::int32_t k = 0; k < colors.planes; ++k) {
    planes.offsets[k] = planeOffsets[colors.sendOrder[k]];
  }
  return planes;
}

void writeHeader(const RasterPage& page) {
  writeCommand(PCL_PRINTER_RESET);
  writeCommand(PCL_RESOLUTION_300_DPI);
  const ColorModeInfo& colors = colorModeInfo(page.colorMode);
  writeBytes(colors.pclSetup, colors.pclSetupLength);
  writeCommand(PCL_CURSOR_TO_ORIGIN);
  writeNumberCommand(PCL_SOURCE_RASTER_WIDTH, page.bounds.xMax - page.bounds.xMin + 1);
  if (page.compressRows == 1) writeCommand(PCL_COMPRESSION_RUN_LENGTH);
  writeCommand(PCL_START_RASTER_AT_CURSOR);
}

// Rows go out from the last to the first, but the processor's prefetching follows rising
// addresses, and the page is far larger than the caches: taken row by row downwards, the page
// comes from memory at a fraction of the speed of one copy. So each block of kBlockRows rows is
// first read in rising order, one byte of every cache line of each plane, which brings it into
// the cache at the memory's full speed; its rows are then encoded and sent from the cache. The
// bitmap is still read from memory once, and nothing is copied.
constexpr std::int32_t kBlockRows = 32;  // 4 planes x 32 rows of an A0 page: 160 KB

void warmRows(const std::uint8_t* firstRow, std::int32_t count, const RowPlanes& planes,
              std::int32_t bytesPerRow) {
  const std::int64_t bytes = std::int64_t{count} * bytesPerRow;
  for (std::int32_t p = 0; p < planes.count; ++p) {
    const volatile std::uint8_t* plane = firstRow + planes.offsets[p];
    for (std::int64_t i = 0; i < bytes; i += 64) (void)plane[i];
  }
}

// Each plane row encoded into the scratch buffer, then its transfer command and its pairs.
void writeCompressedRow(const std::uint8_t* row, const RowPlanes& planes, std::int32_t bytesPerRow,
                        std::uint8_t* scratch) {
  for (std::int32_t p = 0; p < planes.count; ++p) {
    std::int32_t encoded = 0;
    rleEncodeRow(row + planes.offsets[p], scratch, bytesPerRow, &encoded);
    writeNumberCommand(p + 1 < planes.count ? PCL_TRANSFER_BY_PLANE : PCL_TRANSFER_BY_ROW, encoded);
    writeBytes(scratch, encoded);
  }
}

// The plain rows go out straight from the bitmap, with one formatted transfer command for the
// row whose letter turns from V to W for its last plane.
void writePlainRow(const std::uint8_t* row, const RowPlanes& planes, std::int32_t bytesPerRow) {
  if (planes.count == 1) {
    writeNumberCommand(PCL_TRANSFER_BY_ROW, bytesPerRow);
    writeBytes(row, bytesPerRow);
    return;
  }
  char command[kPclCommandRoom];
  const std::int32_t length = formatPclCommand(command, PCL_TRANSFER_BY_PLANE, bytesPerRow);
  char* letter = orvLibrary_strchr(command, PCL_TRANSFER_BY_PLANE.letter);
  for (std::int32_t p = 0; p < planes.count; ++p) {
    if (p + 1 == planes.count && letter != nullptr) *letter = PCL_TRANSFER_BY_ROW.letter;
    writeBytes(command, length);
    writeBytes(row + planes.offsets[p], bytesPerRow);
  }
}

}  // namespace

void writePclPage(const RasterPage& page) {
  const std::int32_t rows = page.bounds.yMax - page.bounds.yMin + 1;
  const std::int32_t bytesPerRow = page.bytesPerRow;
  const RowPlanes planes = rowPlanes(page);
  writeHeader(page);
  auto* scratch = static_cast<std::uint8_t*>(
      dlmSystem_orvMalloc(static_cast<std::uint32_t>(rleBound(bytesPerRow))));
  if (scratch != nullptr) {
    for (std::int32_t r = rows - 1; r >= 0; --r) {
      const std::uint8_t* row = page.pageBits + std::int64_t{r} * bytesPerRow;
      if (r % kBlockRows == kBlockRows - 1 || r == rows - 1) {
        const std::int32_t first = r - r % kBlockRows;
        warmRows(page.pageBits + std::int64_t{first} * bytesPerRow, r - first + 1, planes,
                 bytesPerRow);
      }
      if (page.compressRows == 1) {
        writeCompressedRow(row, planes, bytesPerRow, scratch);
      } else {
        writePlainRow(row, planes, bytesPerRow);
      }
    }
    dlmSystem_orvFree(scratch);
  }
  writeCommand(PCL_END_RASTER);
  writeCommand(PCL_PRINTER_RESET);
}

}  // namespace rasterjet
