#include "pcl_writer.h"

#include <cstddef>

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

// Rows go out from the last to the first, but the processor fetches memory ahead by itself only
// for rising addresses, and the page is far larger than the caches: taken row by row downwards,
// the page would come from memory at a fraction of the speed of one copy. So the row that goes
// out kFetchRows rows later (lower in memory) is asked for while a row is written, a cache line
// at a time: compressed rows by the encoder itself as it moves along the row it encodes, so that
// the requests go out evenly while it works; plain rows, which the host copies, before the row is
// written. The bitmap is read from memory once, in one pass, and nothing is copied.
constexpr std::int32_t kFetchRows = 2;

// The host's block lies in pages of memory (4 KB) whose address translations the processor holds
// for a few megabytes at a time; each plane enters a new page every three rows or so, and a
// prefetch into a page whose translation is not at hand waits for it (measured: the same A0 page
// in 2 MB pages goes out some 20 % faster). So the translations are asked for ahead, a band of
// kTranslateBand rows at once, every kTranslateBand rows: the band kTranslateRows rows below the
// row being written, a byte in each of its pages in every plane. Asked for one page at a time
// (the first byte of each plane eight rows ahead, at every row), each lookup held the processor
// up on its own; asked for together, the lookups go on side by side (measured on the A0 pages of
// the benchmarks: the houses from 1.43x to 1.18x one memcpy of the page, the chart from 1.28x to
// 1.04x; bands of 8 to 128 rows and distances of 2 to 64 rows all within a few percent).
constexpr std::int32_t kTranslateRows = 8;
constexpr std::int32_t kTranslateBand = 16;
// The lowest row of the band lies this many rows below the row being written.
constexpr std::int32_t kBandReach = kTranslateRows + kTranslateBand - 1;
constexpr std::ptrdiff_t kMemoryPage = 4096;

// Always inlined: the compiler takes a function that only prefetches for one without effect, and
// drops its calls.
[[gnu::always_inline]] inline void fetchRow(const std::uint8_t* row, const RowPlanes& planes,
                                            std::int32_t bytesPerRow) {
  for (std::int32_t p = 0; p < planes.count; ++p) {
    const std::uint8_t* plane = row + planes.offsets[p];
    for (std::int32_t i = 0; i < bytesPerRow; i += 64) __builtin_prefetch(plane + i);
    __builtin_prefetch(plane + bytesPerRow - 1);
  }
}

// Always inlined, as fetchRow: a byte in every memory page of the `rows` rows from `band` up,
// in every plane.
[[gnu::always_inline]] inline void fetchBandPages(const std::uint8_t* band, const RowPlanes& planes,
                                                  std::int32_t bytesPerRow, std::int32_t rows) {
  const std::ptrdiff_t last = std::ptrdiff_t{rows} * bytesPerRow - 1;
  for (std::int32_t p = 0; p < planes.count; ++p) {
    const std::uint8_t* plane = band + planes.offsets[p];
    for (std::ptrdiff_t at = last; at > 0; at -= kMemoryPage) __builtin_prefetch(plane + at);
    __builtin_prefetch(plane);
  }
}

// A transfer command formatted for the data length it was last asked for, and reused while the
// length stays the same (all blank plane rows have one length), so that most plane rows format
// nothing.
struct TransferCommand {
  std::int32_t dataLength = -1;
  std::int32_t length = 0;
  char text[kPclCommandRoom];
};

void writeTransferCommand(TransferCommand& command, const PclNumberCommand& form,
                          std::int32_t dataLength) {
  if (command.dataLength != dataLength) {
    command.dataLength = dataLength;
    command.length = formatPclCommand(command.text, form, dataLength);
  }
  writeBytes(command.text, command.length);
}

// Each plane row encoded into the scratch buffer, then its transfer command and its pairs. The
// encoder fetches the plane row `fetchOffset` bytes away as it goes (none for 0).
void writeCompressedRow(const std::uint8_t* row, const RowPlanes& planes, std::int32_t bytesPerRow,
                        std::ptrdiff_t fetchOffset, std::uint8_t* scratch,
                        TransferCommand* commands) {
  for (std::int32_t p = 0; p < planes.count; ++p) {
    std::int32_t encoded = 0;
    const std::uint8_t* plane = row + planes.offsets[p];
    if (fetchOffset != 0) {
      rleEncodeRowFetching(plane, scratch, bytesPerRow, &encoded, fetchOffset);
    } else {
      rleEncodeRow(plane, scratch, bytesPerRow, &encoded);
    }
    writeTransferCommand(
        commands[p], p + 1 < planes.count ? PCL_TRANSFER_BY_PLANE : PCL_TRANSFER_BY_ROW, encoded);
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
    TransferCommand commands[kMaxPlanes];
    const std::ptrdiff_t fetchBack = std::ptrdiff_t{kFetchRows} * bytesPerRow;
    const std::ptrdiff_t bandBack = std::ptrdiff_t{kBandReach} * bytesPerRow;
    for (std::int32_t r = rows - 1; r >= 0; --r) {
      const std::uint8_t* row = page.pageBits + std::int64_t{r} * bytesPerRow;
      if (r % kTranslateBand == 0 && r >= kBandReach) {
        fetchBandPages(row - bandBack, planes, bytesPerRow, kTranslateBand);
      }
      const bool fetch = r >= kFetchRows;
      if (page.compressRows == 1) {
        writeCompressedRow(row, planes, bytesPerRow, fetch ? -fetchBack : 0, scratch, commands);
      } else {
        if (fetch) fetchRow(row - fetchBack, planes, bytesPerRow);
        writePlainRow(row, planes, bytesPerRow);
      }
    }
    dlmSystem_orvFree(scratch);
  }
  writeCommand(PCL_END_RASTER);
  writeCommand(PCL_PRINTER_RESET);
}

}  // namespace rasterjet
