// The run-length row encoder: PCL compression method 1. Pure functions, bytes in, bytes out.
//
// A row becomes a sequence of two-byte pairs (repeat count n - 1, data byte), each standing for
// n = 1..256 copies of its byte, with nothing between or around them. There is no literal form:
// a single byte is the pair (0, byte). Each row is encoded by itself.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rasterjet {

// The most bytes that a row of `length` bytes can encode to: every row byte opens at most one
// pair.
constexpr std::int64_t rleBound(std::int64_t length) {
  return 2 * length;
}

// Encodes the `length` bytes at `source` into pairs at `destination` and stores the number of
// bytes written (always even, at most 2 x length) at `encodedLength`. Reads exactly the row's
// bytes and nothing after them; writes the pairs and nothing else, so the bytes of
// `destination` after the encoded length keep what they held. A length of 0 or less encodes to
// nothing. `destination` must have room for 2 x length bytes and must not overlap the source.
// Allocates nothing and cannot fail. Uses SSE2 where the target has it.
void rleEncodeRow(const std::uint8_t* source, std::uint8_t* destination, std::int32_t length,
                  std::int32_t* encodedLength);

// rleEncodeRow, which besides asks the processor to bring the `length` bytes at source +
// fetchOffset into the cache as the encoding moves along (they are not read): the row that is to
// be encoded a little later, so that it arrives while this one is encoded. Both rows must lie in
// one block of memory. The pairs are those of rleEncodeRow.
void rleEncodeRowFetching(const std::uint8_t* source, std::uint8_t* destination,
                          std::int32_t length, std::int32_t* encodedLength,
                          std::ptrdiff_t fetchOffset);

// The same encoding computed one byte at a time, exactly as the algorithm states it: the
// reference for the tests and the baseline of the benchmarks. Not built into the module.
void rleEncodeRowPlain(const std::uint8_t* source, std::uint8_t* destination, std::int32_t length,
                       std::int32_t* encodedLength);

}  // namespace rasterjet
