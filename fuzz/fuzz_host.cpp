/*
 * Keeps all state of the simulated host in one static Host, which the imported functions reach
 * through host(). Written bytes go to a sink or are appended to one buffer with the end of each
 * piece, and allocations enter a live list that frees are checked against. An input runs between
 * beginInput() and endInput(), both of which free leftover blocks and replace the state, while the
 * PlotStat record keeps its address for the whole process.
 */
#include "fuzz_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_check.h"
#include "host_services.h"

using fuzzcheck::require;

namespace fuzzhost {

PlotStat* exactRecord() {
  static PlotStat* record = static_cast<PlotStat*>(std::calloc(1, sizeof(PlotStat)));
  return record;
}

Host& host() {
  static Host state;
  return state;
}

// Ends are running totals: pieces of 2, 0 and 3 bytes give ends 2, 2, 5, so piece 2 starts at 2
// and is 3 long. `index` must be below pieceCount(), and a later write may move the buffer.
const std::uint8_t* Host::pieceData(std::size_t index) const {
  return written.data() + (index == 0 ? 0 : pieceEnds[index - 1]);
}

std::size_t Host::pieceSize(std::size_t index) const {
  return pieceEnds[index] - (index == 0 ? 0 : pieceEnds[index - 1]);
}

const Host::Block* Host::blockHolding(const void* address, std::size_t size) const {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  for (const Block& block : live) {
    const auto start = reinterpret_cast<std::uintptr_t>(block.address);
    // Subtracting instead of adding avoids wraparound, and testing `size` first keeps block.size -
    // size from going below 0. In a 16-byte block, 4 bytes may start at offset 12 at most.
    if (at >= start && size <= block.size && at - start <= block.size - size) return &block;
  }
  return nullptr;
}

void beginInput(std::uint32_t blockLimit) {
  Host& h = host();
  for (const Host::Block& block : h.live) std::free(block.address);
  // This also resets pieceSink, fillByte and refuseIn, so a target sets them after beginInput().
  h = Host{};
  h.stat = exactRecord();
  std::memset(h.stat, 0, sizeof(PlotStat));
  h.blockLimit = blockLimit;
}

// The record keeps its contents here, and blockLimit falls to 0, which refuses every nonzero
// request until the next beginInput().
void endInput() {
  Host& h = host();
  for (const Host::Block& block : h.live) std::free(block.address);
  h = Host{};
  h.stat = exactRecord();
}

void clearWrites() {
  host().written.clear();
  host().pieceEnds.clear();
}

}  // namespace fuzzhost

using fuzzhost::host;

PlotStat* plotStatP = fuzzhost::exactRecord();

std::int32_t ORV_CDECL orvPlot_writeCommand(const void* bytes, std::int32_t count) {
  fuzzhost::Host& h = host();
  if (count < 0 || (count > 0 && bytes == nullptr)) {
    require(false, "orvPlot_writeCommand of %d bytes from %p", count, bytes);
  }
  const auto* data = static_cast<const std::uint8_t*>(bytes);
  ++h.writesThisInput;
  if (h.pieceSink != nullptr) {
    h.pieceSink(data, static_cast<std::size_t>(count));
    return count;
  }
  if (count <= 2) {
    // Most pieces are of one or two bytes.
    for (std::int32_t i = 0; i < count; ++i) h.written.push_back(data[i]);
  } else {
    h.written.insert(h.written.end(), data, data + count);
  }
  h.pieceEnds.push_back(h.written.size());
  return count;
}

void* ORV_CDECL dlmSystem_orvMalloc(std::uint32_t size) {
  fuzzhost::Host& h = host();
  ++h.allocations;
  h.lastRequest = size;
  h.lastResult = nullptr;
  // The countdown runs before the size test, so an oversized request uses up a count too. With
  // refuseIn 2, the first call passes, the second is refused, and the counter rests at 0.
  const bool refused = (h.refuseIn > 0 && --h.refuseIn == 0) || size > h.blockLimit;
  if (refused) {
    ++h.refusals;
    return nullptr;
  }
  // An exact block, so that AddressSanitizer sees a byte too far; one byte for a size of 0.
  void* block = std::malloc(size == 0 ? 1 : size);
  require(block != nullptr, "the fuzz host has no memory for a block of %u bytes", size);
  std::memset(block, h.fillByte, size == 0 ? 1 : size);
  // A request for 0 bytes is listed with size 0 although one byte was allocated, so blockHolding()
  // matches it for an empty range only.
  h.live.push_back({block, size});
  h.lastResult = block;
  return block;
}

void ORV_CDECL dlmSystem_orvFree(void* block) {
  fuzzhost::Host& h = host();
  require(block != nullptr, "dlmSystem_orvFree of null");
  for (auto it = h.live.begin(); it != h.live.end(); ++it) {
    if (it->address == block) {
      std::free(block);
      // Without this, a second free of the address would pass the check, and endInput() would free
      // it again.
      h.live.erase(it);
      ++h.frees;
      return;
    }
  }
  require(false, "dlmSystem_orvFree of %p, which is no live block of dlmSystem_orvMalloc", block);
}

void ORV_CDECL dlmSystem_displayError(const char* format, ...) {
  require(format != nullptr, "dlmSystem_displayError without a format");
  char text[1024];
  va_list args;
  va_start(args, format);
  // Longer messages are cut to 1,023 characters and a terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  host().errors.emplace_back(text);
}

void ORV_CDECL orvUtil_beep(std::int32_t kind) {
  if (kind == 2) {
    ++host().beeps;
  } else {
    ++host().otherBeeps;
  }
}

char* ORV_CDECL orvLibrary_strchr(const char* text, std::int32_t ch) {
  require(text != nullptr, "strchr in null");
  return const_cast<char*>(std::strchr(text, ch));
}
