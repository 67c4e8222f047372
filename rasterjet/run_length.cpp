// The run-length encoder, on SSE2 vectors.
//
// A row is a sequence of stretches, each a maximal run of one byte; a stretch of L bytes b goes
// out as (L - 1) / 256 pairs (255, b) and one pair ((L - 1) % 256, b): exactly the runs of the
// byte-at-a-time algorithm, which ends a run at a differing byte and at 256 bytes. So the encoder
// only has to find where stretches end: position k ends one when it is the last of the row or when
// byte k + 1 differs from byte k. One comparison of 16 bytes with the 16 after them gives the ends
// of 16 positions as the bits of a mask.
//
// The row is taken in three ways, each where it pays:
// - A row of one byte throughout, as a blank row is, is recognised 128 bytes at a time (a row of
//   zeros with one OR of eight vectors, then one compare) and written at once. Otherwise that
//   test has found how far the first stretch reaches at least.
// - Sparse rows (long stretches, a few short ones between them: lines on a blank page) go by
//   windows of 32 positions, aligned to nothing: a window without ends costs two compares (inside
//   a stretch of zeros, one OR and one compare), and the ends in a window are taken from its mask
//   one after the other. Only the first end of a window can close a stretch longer than the window
//   and need splitting at 256.
// - Where all 32 positions of a window end stretches (dithered or random bytes) the encoder
//   follows the stretches themselves: a window anchored at the start of each stretch, whose 16
//   pairs go out at once from the vector when all 16 bytes are singles, until a stretch reaches
//   past its window.
// The last 16 positions are compared within one vector ending at the row's end, so that no byte
// after the row is read. Pairs are written exactly where they belong: nothing is written beyond
// the encoded length, not even for a moment.
//
// rleEncodeRowFetching is the same encoder with one more thing to do: at each window or block it
// asks for the cache line as far into the other row as it has come into its own (two for a block
// of 128 bytes), so that the requests for that row go out evenly while the encoder works instead
// of all at once before it.
#include "run_length.h"

#include <cstring>

#if !defined(__SSE2__)
#error "the run-length encoder needs SSE2 (-msse2)"
#endif
#include <emmintrin.h>

namespace rasterjet {
namespace {

constexpr std::uint32_t kMaxRun = 256;

__m128i load16(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

void store16(std::uint8_t* at, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
}

unsigned lowestBit(unsigned mask) {
  return static_cast<unsigned>(__builtin_ctz(mask));
}

// The pair (runLength - 1, byte) for a run of 1..256.
std::uint8_t* putPair(std::uint8_t* out, std::uint32_t runLength, std::uint8_t byte) {
  const auto pair = static_cast<std::uint16_t>((runLength - 1) | unsigned{byte} << 8);
  std::memcpy(out, &pair, 2);
  return out + 2;
}

// The pairs of a whole stretch of `length` (at least 1) bytes `byte`.
std::uint8_t* putStretch(std::uint8_t* out, std::uint32_t length, std::uint8_t byte) {
  while (__builtin_expect(length > kMaxRun, 0)) {
    out = putPair(out, kMaxRun, byte);
    length -= kMaxRun;
  }
  return putPair(out, length, byte);
}

// Bit k set: position k of the 16 from `at` ends a stretch (byte k + 1 differs). Reads 17 bytes.
unsigned ends16(const std::uint8_t* at) {
  return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load16(at), load16(at + 1)))) &
         0xFFFF;
}

// The 32 bytes from `at` are all 0.
bool zero32(const std::uint8_t* at) {
  const __m128i any = _mm_or_si128(load16(at), load16(at + 16));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
}

// The 128 bytes from `at` are all 0: one OR of the eight vectors, one compare.
bool zero128(const std::uint8_t* at) {
  const __m128i low = _mm_or_si128(_mm_or_si128(load16(at), load16(at + 16)),
                                   _mm_or_si128(load16(at + 32), load16(at + 48)));
  const __m128i high = _mm_or_si128(_mm_or_si128(load16(at + 64), load16(at + 80)),
                                    _mm_or_si128(load16(at + 96), load16(at + 112)));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(low, high), _mm_setzero_si128())) == 0xFFFF;
}

// The 128 bytes from `at` all equal the byte that `run` repeats.
bool equal128(const std::uint8_t* at, __m128i run) {
  const __m128i low = _mm_and_si128(
      _mm_and_si128(_mm_cmpeq_epi8(load16(at), run), _mm_cmpeq_epi8(load16(at + 16), run)),
      _mm_and_si128(_mm_cmpeq_epi8(load16(at + 32), run), _mm_cmpeq_epi8(load16(at + 48), run)));
  const __m128i high = _mm_and_si128(
      _mm_and_si128(_mm_cmpeq_epi8(load16(at + 64), run), _mm_cmpeq_epi8(load16(at + 80), run)),
      _mm_and_si128(_mm_cmpeq_epi8(load16(at + 96), run), _mm_cmpeq_epi8(load16(at + 112), run)));
  return _mm_movemask_epi8(_mm_and_si128(low, high)) == 0xFFFF;
}

// Writes the pairs (0, byte) of the first `count` (1..15) bytes of `bytes`: 2 x count bytes.
std::uint8_t* putSingles(__m128i bytes, unsigned count, std::uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  __m128i pairs = _mm_unpacklo_epi8(zero, bytes);  // (0, b0), (0, b1), ..., (0, b7)
  if (count >= 8) {
    store16(out, pairs);
    out += 16;
    count -= 8;
    pairs = _mm_unpackhi_epi8(zero, bytes);  // (0, b8), ..., (0, b15)
  }
  if (count >= 4) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), pairs);
    out += 8;
    count -= 4;
    pairs = _mm_srli_si128(pairs, 8);
  }
  if (count >= 2) {
    const auto two = static_cast<std::uint32_t>(_mm_cvtsi128_si32(pairs));
    std::memcpy(out, &two, 4);
    out += 4;
    count -= 2;
    pairs = _mm_srli_si128(pairs, 4);
  }
  if (count == 1) {
    const auto one = static_cast<std::uint16_t>(_mm_cvtsi128_si32(pairs));
    std::memcpy(out, &one, 2);
    out += 2;
  }
  return out;
}

// The pairs of the stretches that end at the set bits of `ends` (not 0), positions counted from
// `at`. The first closes the stretch that began at `start`, before `at` or at it; the others lie
// within the window. `start` receives the beginning of the stretch after the last end.
//
// The loop carries the last end as a pointer, so that it needs no more values than the registers
// of an i686 hold: with an index beside `at`, they were kept on the stack, and every end waited
// for the store of the one before (some 15 % slower on drawn rows).
[[gnu::always_inline]] inline std::uint8_t* putEnds(std::uint8_t* out, unsigned ends,
                                                    const std::uint8_t* at,
                                                    const std::uint8_t*& start) {
  const std::uint8_t* last = at + lowestBit(ends);
  out = putStretch(out, static_cast<std::uint32_t>(last + 1 - start), *last);
  ends &= ends - 1;
  while (ends != 0) {
    const std::uint8_t* end = at + lowestBit(ends);
    ends &= ends - 1;
    out = putPair(out, static_cast<std::uint32_t>(end - last), *end);
    last = end;
  }
  start = last + 1;
  return out;
}

// Rows of up to 15 bytes, one byte at a time.
std::uint8_t* encodeShort(const std::uint8_t* source, std::int32_t length, std::uint8_t* out) {
  std::int32_t start = 0;
  for (std::int32_t k = 0; k < length; ++k) {
    if (k + 1 == length || source[k] != source[k + 1]) {
      out = putPair(out, static_cast<std::uint32_t>(k + 1 - start), source[k]);
      start = k + 1;
    }
  }
  return out;
}

// Where the encoding of a row stands.
struct Cursor {
  const std::uint8_t* end;    // the row's end
  const std::uint8_t* start;  // the open stretch begins here: nothing from here on is out yet
  const std::uint8_t* at;     // no position in [start, at) ends a stretch
  std::uint8_t* out;          // the next pair goes here
  std::ptrdiff_t ahead;       // kAhead: the row to fetch lies this far from the encoded one
};

// kAhead: asks for the cache line `distance` bytes past `at` in the row to fetch, so that the
// lines of that row are asked for about as fast as the encoder moves along its own. Always
// inlined: the compiler takes a function that only prefetches for one without effect.
template <bool kAhead>
[[gnu::always_inline]] inline void fetchAhead(const Cursor& c, const std::uint8_t* at,
                                              std::ptrdiff_t distance) {
  if constexpr (kAhead) __builtin_prefetch(at + c.ahead + distance);
}

// A row of one byte throughout, 128 bytes at a time, the last block ending at the row's end:
// true when it is one (its pairs are then out). Otherwise `at` moves as far as the first stretch
// is known to reach.
template <bool kAhead>
bool encodeUniform(Cursor& c, std::int32_t length) {
  const std::uint8_t* const source = c.start;
  const std::uint8_t b = *source;
  const std::uint8_t* block = source;
  bool uniform = false;
  if (length >= 128) {
    const std::uint8_t* const lastBlock = c.end - 128;
    if (b == 0) {
      for (; block <= lastBlock; block += 128) {
        fetchAhead<kAhead>(c, block, 0);
        fetchAhead<kAhead>(c, block, 64);
        if (!zero128(block)) break;
      }
      uniform = block > lastBlock && zero128(lastBlock);
    } else {
      const __m128i run = _mm_set1_epi8(static_cast<char>(b));
      for (; block <= lastBlock; block += 128) {
        fetchAhead<kAhead>(c, block, 0);
        fetchAhead<kAhead>(c, block, 64);
        if (!equal128(block, run)) break;
      }
      uniform = block > lastBlock && equal128(lastBlock, run);
    }
  }
  if (uniform) {
    c.out = putStretch(c.out, static_cast<std::uint32_t>(length), b);
    return true;
  }
  if (block > source) c.at = block - 1;  // bytes [source, block) all equal b
  return false;
}

// Sparse rows: windows of 32 positions (33 bytes) at `at`, until fewer than 33 bytes are left
// (false) or a window has 32 ends (true: the open stretch is then closed at the window's first
// end, and the dense part follows from there).
template <bool kAhead>
bool encodeSparse(Cursor& c) {
  while (c.end - c.at >= 33) {
    fetchAhead<kAhead>(c, c.at, 32);
    const unsigned ends = ends16(c.at) | ends16(c.at + 16) << 16;
    if (ends == 0) {
      c.at += 32;
      if (*c.start == 0) {
        while (c.end - c.at >= 33 && zero32(c.at + 1)) {
          fetchAhead<kAhead>(c, c.at, 32);
          c.at += 32;
        }
      }
      continue;
    }
    if (ends == ~0u) {
      const unsigned k = lowestBit(ends);
      c.out = putStretch(c.out, static_cast<std::uint32_t>(c.at + k + 1 - c.start), c.at[k]);
      c.start = c.at + k + 1;
      return true;
    }
    c.out = putEnds(c.out, ends, c.at, c.start);
    c.at += 32;
  }
  return false;
}

// Dense rows: a window of 16 positions (17 bytes) anchored at each stretch's start, until fewer
// than 17 bytes are left (false) or a stretch reaches past its window (true: the sparse part
// follows with that stretch open).
template <bool kAhead>
bool encodeDense(Cursor& c) {
  while (c.end - c.start >= 17) {
    fetchAhead<kAhead>(c, c.start, 32);
    const __m128i here = load16(c.start);
    const auto equal =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, load16(c.start + 1))));
    if (equal == 0) {
      // 16 singles: 16 pairs.
      const __m128i zero = _mm_setzero_si128();
      store16(c.out, _mm_unpacklo_epi8(zero, here));
      store16(c.out + 16, _mm_unpackhi_epi8(zero, here));
      c.out += 32;
      c.start += 16;
      continue;
    }
    const unsigned singles = lowestBit(equal);
    if (singles > 0) c.out = putSingles(here, singles, c.out);
    // Then a stretch of two bytes or more: `further` more equal neighbours.
    const unsigned further = lowestBit(~(equal >> singles));
    if (singles + further < 16) {
      c.out = putPair(c.out, further + 1, c.start[singles]);
      c.start += singles + further + 1;
      continue;
    }
    c.at = c.start + 16;
    c.start += singles;
    return true;
  }
  c.at = c.start;
  return false;
}

// The last positions: windows of 16, then the last 16 positions within one vector that ends at
// the row's end.
void encodeTail(Cursor& c) {
  while (c.end - c.at >= 17) {
    const unsigned ends = ends16(c.at);
    if (ends != 0) c.out = putEnds(c.out, ends, c.at, c.start);
    c.at += 16;
  }
  const std::uint8_t* const last = c.end - 16;
  const __m128i tail = load16(last);
  unsigned ends =
      ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(tail, _mm_srli_si128(tail, 1))));
  ends = (ends | 0x8000) & 0xFFFF & ~0u << (c.at - last);  // the row's last byte ends a stretch
  c.out = putEnds(c.out, ends, last, c.start);
}

template <bool kAhead>
void encodeRow(const std::uint8_t* source, std::uint8_t* destination, std::int32_t length,
               std::int32_t* encodedLength, std::ptrdiff_t ahead) {
  if (length < 16) {
    const std::uint8_t* const out =
        length > 0 ? encodeShort(source, length, destination) : destination;
    *encodedLength = static_cast<std::int32_t>(out - destination);
    return;
  }
  Cursor c{source + length, source, source, destination, ahead};
  fetchAhead<kAhead>(c, source, 0);
  fetchAhead<kAhead>(c, source, length - 1);
  if (!encodeUniform<kAhead>(c, length)) {
    while (encodeSparse<kAhead>(c) && encodeDense<kAhead>(c)) {
    }
    encodeTail(c);
  }
  *encodedLength = static_cast<std::int32_t>(c.out - destination);
}

}  // namespace

void rleEncodeRow(const std::uint8_t* source, std::uint8_t* destination, std::int32_t length,
                  std::int32_t* encodedLength) {
  encodeRow<false>(source, destination, length, encodedLength, 0);
}

void rleEncodeRowFetching(const std::uint8_t* source, std::uint8_t* destination,
                          std::int32_t length, std::int32_t* encodedLength,
                          std::ptrdiff_t fetchOffset) {
  encodeRow<true>(source, destination, length, encodedLength, fetchOffset);
}

}  // namespace rasterjet
