// The run-length row encoder: the table of edge cases, every shape of row against the plain
// byte-at-a-time encoder, and its promise to read only the row and write only the pairs.
#include "run_length.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "number_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

using Encoder = void (*)(const std::uint8_t*, std::uint8_t*, std::int32_t, std::int32_t*);

struct NamedEncoder {
  const char* name;
  Encoder encode;
};
const NamedEncoder kEncoders[] = {{"fast", &rasterjet::rleEncodeRow},
                                  {"plain", &rasterjet::rleEncodeRowPlain}};

std::vector<std::uint8_t> encode(Encoder encoder, const std::vector<std::uint8_t>& row) {
  std::vector<std::uint8_t> out(2 * row.size() + 1);
  std::int32_t length = -1;
  encoder(row.data(), out.data(), static_cast<std::int32_t>(row.size()), &length);
  EXPECT_GE(length, 0);
  out.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
  return out;
}

std::vector<std::uint8_t> bytes(std::size_t count, std::uint8_t value) {
  return std::vector<std::uint8_t>(count, value);
}

std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a,
                                    const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(RunLength, EncodesTheEdgeCases) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> row;
    std::string encoded;
  };
  const Case cases[] = {
      {"empty", {}, ""},
      {"one byte", {0xAB}, "00 AB"},
      {"a pair, then a single", {0x01, 0x01, 0x02}, "01 01 00 02"},
      {"no repeats", {0x01, 0x02, 0x03}, "00 01 00 02 00 03"},
      {"256 zeros: one full run", bytes(256, 0), "FF 00"},
      {"257 zeros: the 257th opens a run", bytes(257, 0), "FF 00 00 00"},
      {"300 zeros", bytes(300, 0), "FF 00 2B 00"},
      {"512 sevens", bytes(512, 7), "FF 07 FF 07"},
      {"513 sevens", bytes(513, 7), "FF 07 FF 07 00 07"},
      {"255 then a different byte", bytes(255, 9) + bytes(1, 8), "FE 09 00 08"},
      {"a single between runs", bytes(3, 1) + bytes(1, 2) + bytes(3, 1), "02 01 00 02 02 01"},
      {"runs of 16 and 17 across a window", bytes(16, 5) + bytes(17, 6), "0F 05 10 06"},
      {"runs end at the row's end", bytes(20, 0xFF) + bytes(2, 0), "13 FF 01 00"},
      {"equal bytes in different runs stay apart", bytes(256, 4) + bytes(256, 4) + bytes(1, 4),
       "FF 04 FF 04 00 04"},
      {"a 17-byte row of singles then a pair",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 17},
       "00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00 0A 00 0B 00 0C 00 0D 00 0E 00 "
       "0F 00 10 01 11"},
  };
  for (const NamedEncoder& e : kEncoders) {
    for (const Case& c : cases) {
      const std::vector<std::uint8_t> out = encode(e.encode, c.row);
      EXPECT_EQ(textnum::hexBytes(out.data(), out.size()), c.encoded) << e.name << ": " << c.name;
    }
  }
}

TEST(RunLength, ANegativeLengthEncodesToNothing) {
  const std::uint8_t row[1] = {1};
  std::uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  for (const NamedEncoder& e : kEncoders) {
    std::int32_t length = 99;
    e.encode(row, out, -5, &length);
    EXPECT_EQ(length, 0) << e.name;
    EXPECT_EQ(out[0], 0xEE) << e.name;
  }
}

// Rows of the shapes a page has: blank, sparse lines on blank, bands, dithers, random bytes,
// runs of every length, and mixtures, in lengths around each window and run limit.
std::vector<std::uint8_t> randomRow(std::mt19937& random, std::size_t length) {
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::vector<std::uint8_t> row(length);
  const int shape = pick(0, 5);
  std::size_t i = 0;
  while (i < length) {
    std::size_t run = 1;
    std::uint8_t value = 0;
    switch (shape) {
      case 0:  // random bytes
        value = static_cast<std::uint8_t>(pick(0, 255));
        break;
      case 1:  // runs of any length up to past the limit, of few values
        run = static_cast<std::size_t>(pick(1, pick(0, 3) == 0 ? 600 : 20));
        value = static_cast<std::uint8_t>(pick(0, 3));
        break;
      case 2:  // a drawn row: mostly zeros, now and then a few line bytes
        if (pick(0, 30) == 0) {
          run = static_cast<std::size_t>(pick(1, 4));
          value = static_cast<std::uint8_t>(pick(1, 255));
        } else {
          run = static_cast<std::size_t>(pick(1, 300));
        }
        break;
      case 3:  // two values alternating, with the occasional pair
        value = static_cast<std::uint8_t>((i + (pick(0, 9) == 0)) % 2 ? 0xAA : 0x55);
        break;
      case 4:  // short runs of 1..18
        run = static_cast<std::size_t>(pick(1, 18));
        value = static_cast<std::uint8_t>(pick(0, 255));
        break;
      default:  // all one byte
        value = 0x77;
        run = length;
        break;
    }
    for (std::size_t k = 0; k < run && i < length; ++k) row[i++] = value;
  }
  return row;
}

std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& pairs) {
  std::vector<std::uint8_t> row;
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
    row.insert(row.end(), pairs[i] + 1u, pairs[i + 1]);
  return row;
}

TEST(RunLength, FastEncoderMatchesThePlainOneOnRowsOfEveryShape) {
  std::mt19937 random(3303);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 80; ++n) lengths.push_back(n);
  for (std::size_t n :
       {127u, 128u, 255u, 256u, 257u, 258u, 271u, 272u, 273u, 511u, 512u, 513u, 1242u, 4966u}) {
    lengths.push_back(n);
  }
  int rows = 0;
  for (int round = 0; round < 60; ++round) {
    for (const std::size_t length : lengths) {
      const std::vector<std::uint8_t> row = randomRow(random, length);
      const std::vector<std::uint8_t> fast = encode(&rasterjet::rleEncodeRow, row);
      const std::vector<std::uint8_t> plain = encode(&rasterjet::rleEncodeRowPlain, row);
      ASSERT_EQ(fast, plain) << "row of " << length << ": "
                             << textnum::hexBytes(row.data(), row.size());
      ASSERT_EQ(decode(fast), row) << "row of " << length;
      ++rows;
    }
  }
  EXPECT_GT(rows, 5000);
}

// A block of pages whose last page cannot be touched: bytes placed to end at that page make any
// read past them fault.
class GuardedBlock {
 public:
  explicit GuardedBlock(std::size_t usable) {
    page_ = pageSize();
    usable_ = (usable + page_ - 1) / page_ * page_;
#ifdef _WIN32
    base_ = static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, usable_ + page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    ok_ = base_ != nullptr && VirtualProtect(base_ + usable_, page_, PAGE_NOACCESS, &old);
#else
    void* p =
        mmap(nullptr, usable_ + page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
    ok_ = base_ != nullptr && mprotect(base_ + usable_, page_, PROT_NONE) == 0;
#endif
  }
  ~GuardedBlock() {
    if (base_ == nullptr) return;
#ifdef _WIN32
    VirtualFree(base_, 0, MEM_RELEASE);
#else
    munmap(base_, usable_ + page_);
#endif
  }
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;

  bool ok() const {
    return ok_;
  }
  // `length` bytes that end where the guard page begins.
  std::uint8_t* endingAtGuard(std::size_t length) const {
    return base_ + usable_ - length;
  }

 private:
  static std::size_t pageSize() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
  }
  std::uint8_t* base_ = nullptr;
  std::size_t page_ = 0;
  std::size_t usable_ = 0;
  bool ok_ = false;
};

TEST(RunLength, ReadsOnlyTheRowAndWritesOnlyThePairs) {
  constexpr std::size_t kLongest = 1300;
  GuardedBlock source(kLongest);
  ASSERT_TRUE(source.ok());
  std::mt19937 random(77);
  for (std::size_t length = 0; length <= kLongest; length += (length < 300 ? 1 : 37)) {
    for (int shape = 0; shape < 6; ++shape) {
      const std::vector<std::uint8_t> row = randomRow(random, length);
      // The row ends at the guard page: one byte read past it faults.
      std::uint8_t* at = source.endingAtGuard(length);
      if (length > 0) std::memcpy(at, row.data(), length);
      // The destination is filled with a marker far past the encoder's bound.
      std::vector<std::uint8_t> out(2 * length + 64, 0xE5);
      std::int32_t encoded = -1;
      rasterjet::rleEncodeRow(at, out.data(), static_cast<std::int32_t>(length), &encoded);
      ASSERT_GE(encoded, 0);
      ASSERT_LE(static_cast<std::size_t>(encoded), 2 * length);
      ASSERT_EQ(encoded % 2, 0);
      for (std::size_t i = static_cast<std::size_t>(encoded); i < out.size(); ++i) {
        ASSERT_EQ(out[i], 0xE5) << "byte " << i << " after the " << encoded
                                << " encoded bytes of a row of " << length;
      }
      out.resize(static_cast<std::size_t>(encoded));
      ASSERT_EQ(decode(out), row) << "row of " << length;
    }
  }
}

TEST(RunLength, RowsOfSinglesComeOutAtTwiceTheirLength) {
  for (const std::size_t length : {1u, 15u, 16u, 17u, 33u, 1242u}) {
    std::vector<std::uint8_t> row(length);
    for (std::size_t i = 0; i < length; ++i) row[i] = static_cast<std::uint8_t>(i * 7 + 1);
    for (const NamedEncoder& e : kEncoders) {
      EXPECT_EQ(encode(e.encode, row).size(), 2 * length) << e.name << ", " << length;
    }
  }
}

}  // namespace
