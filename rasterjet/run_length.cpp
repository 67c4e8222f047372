// The run-length encoder, sixteen bytes at a time.
//
// The row is walked run by run. At the start of a run one comparison of the next 16 bytes with
// their successors tells where the first pair of equal neighbours lies: the bytes before it are
// runs of one and go out as (0, byte) pairs straight from the vector, and a short run that ends
// inside the window is measured there too. A longer run is followed with comparisons against
// its byte, 64 and then 16 bytes at a time, and its last piece with one window that ends where
// the run must end (the 256-byte limit or the end of the row), so that no byte past the row is
// read; a run that starts with 16 equal neighbours is first tried as a whole run of 256. The
// scalar loop finishes rows too short for a window.
#include "run_length.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rasterjet {
namespace {

constexpr std::int32_t kMaxRun = 256;

std::uint8_t* putPair(std::uint8_t* out, std::int32_t runLength, std::uint8_t byte) {
  out[0] = static_cast<std::uint8_t>(runLength - 1);
  out[1] = byte;
  return out + 2;
}

#if defined(__SSE2__)

__m128i load16(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

void store16(std::uint8_t* at, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
}

// Bit k is set where byte k of `a` equals byte k of `b`.
unsigned equalMask(__m128i a, __m128i b) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
}

unsigned lowestSetBit(unsigned mask) {
  return static_cast<unsigned>(__builtin_ctz(mask));
}

// Writes the pairs (0, byte) of the first `count` (1..16) bytes of `bytes`: 2 x count bytes.
std::uint8_t* putSingles(__m128i bytes, unsigned count, std::uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  __m128i pairs = _mm_unpacklo_epi8(zero, bytes);  // (0, b0), (0, b1), ..., (0, b7)
  if (count >= 8) {
    store16(out, pairs);
    out += 16;
    count -= 8;
    pairs = _mm_unpackhi_epi8(zero, bytes);  // (0, b8), ..., (0, b15)
    if (count == 8) {
      store16(out, pairs);
      return out + 16;
    }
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
    const auto one = static_cast<std::uint32_t>(_mm_cvtsi128_si32(pairs));
    std::memcpy(out, &one, 2);
    out += 2;
  }
  return out;
}

// True when the 256 bytes at `run` all equal its first, given that its first 17 do.
bool fullRun(const std::uint8_t* run) {
  const __m128i b = _mm_set1_epi8(static_cast<char>(run[0]));
  __m128i all = _mm_cmpeq_epi8(load16(run + 16), b);
  for (int k = 32; k < kMaxRun; k += 16)
    all = _mm_and_si128(all, _mm_cmpeq_epi8(load16(run + k), b));
  return _mm_movemask_epi8(all) == 0xFFFF;
}

#endif

// The end of the run of `b` that starts at `start` and is known to reach `known` (exclusive):
// the first index from `known` on whose byte differs, or `limit`, whichever comes first.
std::int32_t runEnd(const std::uint8_t* source, std::int32_t start, std::int32_t known,
                    std::int32_t limit, std::uint8_t b) {
  std::int32_t j = known;
#if defined(__SSE2__)
  const __m128i run = _mm_set1_epi8(static_cast<char>(b));
  while (limit - j >= 64) {
    const __m128i m01 = _mm_and_si128(_mm_cmpeq_epi8(load16(source + j), run),
                                      _mm_cmpeq_epi8(load16(source + j + 16), run));
    const __m128i m23 = _mm_and_si128(_mm_cmpeq_epi8(load16(source + j + 32), run),
                                      _mm_cmpeq_epi8(load16(source + j + 48), run));
    if (_mm_movemask_epi8(_mm_and_si128(m01, m23)) != 0xFFFF) break;
    j += 64;
  }
  while (limit - j >= 16) {
    const unsigned equal = equalMask(load16(source + j), run);
    if (equal != 0xFFFF) return j + static_cast<std::int32_t>(lowestSetBit(~equal));
    j += 16;
  }
  if (j < limit && limit - start >= 16) {
    // One window ending at the limit; its bytes before j are known to be b.
    const std::int32_t window = limit - 16;
    const unsigned equal = equalMask(load16(source + window), run);
    return equal == 0xFFFF ? limit : window + static_cast<std::int32_t>(lowestSetBit(~equal));
  }
#else
  (void)start;
#endif
  while (j < limit && source[j] == b) ++j;
  return j;
}

}  // namespace

void rleEncodeRow(const std::uint8_t* source, std::uint8_t* destination, std::int32_t length,
                  std::int32_t* encodedLength) {
  std::uint8_t* out = destination;
  std::int32_t i = 0;
  while (i < length) {
    std::int32_t known = i + 1;  // source[i .. known - 1] all equal source[i]
#if defined(__SSE2__)
    if (length - i >= 17) {
      const __m128i here = load16(source + i);
      unsigned equal = equalMask(here, load16(source + i + 1));  // bit k: byte k == byte k + 1
      if (equal == 0) {
        out = putSingles(here, 16, out);
        i += 16;
        continue;
      }
      if (equal == 0xFFFF && length - i >= kMaxRun && fullRun(source + i)) {
        // Blank stretches come as whole runs of 256: one test of the 240 bytes after the window.
        out = putPair(out, kMaxRun, source[i]);
        i += kMaxRun;
        continue;
      }
      const unsigned singles = lowestSetBit(equal);
      if (singles > 0) {
        out = putSingles(here, singles, out);
        i += static_cast<std::int32_t>(singles);
        equal >>= singles;
      }
      // source[i] == source[i + 1]; each further set bit is one more equal neighbour.
      const unsigned further = lowestSetBit(~equal);
      if (singles + further < 16) {
        // The window shows where the run ends.
        out = putPair(out, static_cast<std::int32_t>(further) + 1, source[i]);
        i += static_cast<std::int32_t>(further) + 1;
        continue;
      }
      known = i + static_cast<std::int32_t>(further) + 1;
    }
#endif
    const std::uint8_t b = source[i];
    const std::int32_t limit = length - i > kMaxRun ? i + kMaxRun : length;
    const std::int32_t end = runEnd(source, i, known, limit, b);
    out = putPair(out, end - i, b);
    i = end;
  }
  *encodedLength = static_cast<std::int32_t>(out - destination);
}

}  // namespace rasterjet
