// Fuzz target `encoder`: the run-length row encoder on rows of 0 to 4,096 bytes.
//
// The row and the destination end exactly where their heap blocks end, so AddressSanitizer
// reports a read of one byte past the row and a write past 2 x length. The row starts 0 to 15
// bytes past a 16-byte boundary (every alignment of the vector loads is met) after a poisoned
// gap, so a read before the row is reported too wherever the gap fills AddressSanitizer's 8-byte
// granules (offsets 0 and 8 to 15; 1 to 7 leave the row's first granule shared). Checks: the
// encoded length is even and within the bound, the bytes after it are untouched, the pairs
// decode to the row, and the output equals that of the plain one-byte-at-a-time loop.
//
// Input: byte 0 chooses the form. Bit 0 set: the rest is the row itself. Bit 0 clear: the rest
// is pairs (count, byte), each adding count + 1 copies of byte, so that long runs and runs at
// the 256-byte limit are as easy to reach as short ones. Bits 1 to 4 are the row's offset from
// a 16-byte boundary; bits 5 to 7 pick the byte that the destination is filled with first.
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "run_length.h"

using fuzzcheck::require;

namespace {

constexpr std::size_t kMaxRow = 4096;

// A block of `size` bytes at `offset` past a 16-byte boundary, the bytes before it poisoned.
class ExactBlock {
 public:
  ExactBlock(std::size_t size, std::size_t offset)
      : base_(static_cast<std::uint8_t*>(std::aligned_alloc(16, roundUp(offset + size)))),
        offset_(offset),
        size_(size) {
    // aligned_alloc needs a multiple of the alignment: poison the tail past the block too.
    ASAN_POISON_MEMORY_REGION(base_, offset_);
    ASAN_POISON_MEMORY_REGION(base_ + offset_ + size_, roundUp(offset_ + size_) - offset_ - size_);
  }
  ~ExactBlock() {
    ASAN_UNPOISON_MEMORY_REGION(base_, roundUp(offset_ + size_));
    std::free(base_);
  }
  ExactBlock(const ExactBlock&) = delete;
  ExactBlock& operator=(const ExactBlock&) = delete;
  std::uint8_t* data() const { return base_ + offset_; }

 private:
  static std::size_t roundUp(std::size_t n) { return (n + 16) / 16 * 16; }
  std::uint8_t* base_;
  std::size_t offset_;
  std::size_t size_;
};

std::vector<std::uint8_t> rowFromInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> row;
  if ((data[0] & 1) != 0) {
    row.assign(data + 1, data + std::min(size, kMaxRow + 1));
    return row;
  }
  for (std::size_t i = 1; i + 1 < size && row.size() < kMaxRow; i += 2) {
    const std::size_t count = std::min<std::size_t>(data[i] + 1u, kMaxRow - row.size());
    row.insert(row.end(), count, data[i + 1]);
  }
  return row;
}

const std::uint8_t kDestinationFill[8] = {0x00, 0xFF, 0xA5, 0x5A, 0x01, 0x80, 0x7F, 0xFE};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<std::uint8_t> input = rowFromInput(data, size);
  const std::size_t length = input.size();
  const std::size_t rowOffset = (data[0] >> 1) & 15;
  const std::uint8_t fill = kDestinationFill[data[0] >> 5];

  ExactBlock row(length, rowOffset);
  if (length > 0) std::memcpy(row.data(), input.data(), length);
  const std::size_t bound =
      static_cast<std::size_t>(rasterjet::rleBound(static_cast<std::int64_t>(length)));
  ExactBlock encoded(bound, 0);
  if (bound > 0) std::memset(encoded.data(), fill, bound);

  std::int32_t n = -1;
  rasterjet::rleEncodeRow(row.data(), encoded.data(), static_cast<std::int32_t>(length), &n);
  require(n >= 0 && static_cast<std::size_t>(n) <= bound && n % 2 == 0,
          "row of %zu bytes: encoded length %d, bound %zu", length, n, bound);
  for (std::size_t i = static_cast<std::size_t>(n); i < bound; ++i) {
    require(
        encoded.data()[i] == fill,
        "row of %zu bytes, encoded length %d: destination byte %zu changed from 0x%02X to 0x%02X",
        length, n, i, fill, encoded.data()[i]);
  }

  std::vector<std::uint8_t> decoded;
  for (std::int32_t i = 0; i < n; i += 2) {
    decoded.insert(decoded.end(), std::size_t{encoded.data()[i]} + 1, encoded.data()[i + 1]);
  }
  require(decoded.size() == length, "row of %zu bytes decodes to %zu bytes", length,
          decoded.size());
  for (std::size_t i = 0; i < length; ++i) {
    require(decoded[i] == input[i], "row of %zu bytes: decoded byte %zu is 0x%02X, row has 0x%02X",
            length, i, decoded[i], input[i]);
  }

  ExactBlock plain(bound, 0);
  std::int32_t plainLength = -1;
  rasterjet::rleEncodeRowPlain(row.data(), plain.data(), static_cast<std::int32_t>(length),
                               &plainLength);
  require(plainLength == n, "row of %zu bytes: encoded length %d, the plain loop's %d", length, n,
          plainLength);
  for (std::int32_t i = 0; i < n; ++i) {
    require(plain.data()[i] == encoded.data()[i],
            "row of %zu bytes: encoded byte %d is 0x%02X, the plain loop's 0x%02X", length, i,
            encoded.data()[i], plain.data()[i]);
  }

  // A length of 0 or less encodes to nothing and touches neither buffer.
  if (length > 0) {
    std::int32_t none = -1;
    rasterjet::rleEncodeRow(row.data(), encoded.data(), -static_cast<std::int32_t>(length), &none);
    require(none == 0, "length -%zu: encoded length %d", length, none);
    require(std::memcmp(encoded.data(), plain.data(), static_cast<std::size_t>(n)) == 0,
            "length -%zu: the destination changed", length);
  }
  return 0;
}
