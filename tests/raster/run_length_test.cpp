// The run-length row encoder: the table of edge cases, a table of row shapes at every width from
// 1 to 1,300 bytes and random rows of every shape against the plain byte-at-a-time encoder (with
// and without fetching another row as it goes), and its promise to read only the row and write
// only the pairs.
#include "run_length.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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

// Every width from 1 to 1,300 bytes (an A0 row is 1,242) with each shape of the table, so that
// every feature meets every alignment to the encoder's windows and blocks: the fast encoder, with
// and without fetching another row as it goes, must give the plain loop's pairs exactly.
struct RowShape {
  const char* name;
  void (*fill)(std::vector<std::uint8_t>& row, std::mt19937& random);
};

// A run of `length` bytes 0xC3 on a blank row: at the start, in the middle, at the end.
template <std::size_t kLength, int kWhere>
void runOf(std::vector<std::uint8_t>& row, std::mt19937&) {
  const std::size_t n = std::min(kLength, row.size());
  const std::size_t at = kWhere == 0 ? 0 : kWhere == 1 ? (row.size() - n) / 2 : row.size() - n;
  std::fill(row.begin() + static_cast<std::ptrdiff_t>(at),
            row.begin() + static_cast<std::ptrdiff_t>(at + n), 0xC3);
}

const RowShape kShapes[] = {
    {"blank", [](std::vector<std::uint8_t>&, std::mt19937&) {}},
    {"blank indexed (0x77)", [](std::vector<std::uint8_t>& row,
                                std::mt19937&) { std::fill(row.begin(), row.end(), 0x77); }},
    {"one dot first", [](std::vector<std::uint8_t>& row, std::mt19937&) { row.front() = 0x80; }},
    {"one dot in the middle",
     [](std::vector<std::uint8_t>& row, std::mt19937&) { row[row.size() / 2] = 0x10; }},
    {"one dot last", [](std::vector<std::uint8_t>& row, std::mt19937&) { row.back() = 0x01; }},
    {"run of 1 in the middle", runOf<1, 1>},
    {"run of 2 first", runOf<2, 0>},
    {"run of 2 in the middle", runOf<2, 1>},
    {"run of 2 last", runOf<2, 2>},
    {"run of 3 in the middle", runOf<3, 1>},
    {"run of 127 in the middle", runOf<127, 1>},
    {"run of 128 first", runOf<128, 0>},
    {"run of 128 in the middle", runOf<128, 1>},
    {"run of 128 last", runOf<128, 2>},
    {"run of 129 in the middle", runOf<129, 1>},
    {"run of 255 in the middle", runOf<255, 1>},
    {"run of 256 first", runOf<256, 0>},
    {"run of 256 in the middle", runOf<256, 1>},
    {"run of 256 last", runOf<256, 2>},
    {"run of 257 in the middle", runOf<257, 1>},
    {"run of 258 last", runOf<258, 2>},
    {"run of 513 in the middle", runOf<513, 1>},
    {"alternating bytes",
     [](std::vector<std::uint8_t>& row, std::mt19937&) {
       for (std::size_t i = 0; i < row.size(); ++i) row[i] = i % 2 ? 0x55 : 0xAA;
     }},
    {"alternating pairs",
     [](std::vector<std::uint8_t>& row, std::mt19937&) {
       for (std::size_t i = 0; i < row.size(); ++i) row[i] = i / 2 % 2 ? 0x0F : 0xF0;
     }},
    {"alternating, a run of 40 in the middle",
     [](std::vector<std::uint8_t>& row, std::mt19937& random) {
       for (std::size_t i = 0; i < row.size(); ++i) row[i] = i % 2 ? 0x55 : 0xAA;
       runOf<40, 1>(row, random);
     }},
    {"random bytes",
     [](std::vector<std::uint8_t>& row, std::mt19937& random) {
       for (std::uint8_t& b : row) b = static_cast<std::uint8_t>(random());
     }},
    {"random bytes of two values",
     [](std::vector<std::uint8_t>& row, std::mt19937& random) {
       for (std::uint8_t& b : row) b = random() % 2 ? 0x01 : 0x02;
     }},
    {"lines on blank: a mark of 1 to 3 bytes every 5 to 80 bytes",
     [](std::vector<std::uint8_t>& row, std::mt19937& random) {
       for (std::size_t i = random() % 80; i < row.size(); i += 5 + random() % 76) {
         for (std::size_t k = 0, n = 1 + random() % 3; k < n && i + k < row.size(); ++k)
           row[i + k] = static_cast<std::uint8_t>(1 + random() % 255);
       }
     }},
};

std::string rowContext(const RowShape& shape, const std::vector<std::uint8_t>& row) {
  std::string s = std::string(shape.name) + ", " + std::to_string(row.size()) + " bytes";
  if (row.size() <= 64) s += ": " + textnum::hexBytes(row.data(), row.size());
  return s;
}

TEST(RunLength, FastEncoderMatchesThePlainOneOnATableOfRowsOfEveryWidth) {
  std::mt19937 random(1300);
  std::vector<std::uint8_t> plain(2 * 1300), fast(2 * 1300), fetching(2 * 1300);
  for (std::size_t width = 1; width <= 1300; ++width) {
    for (const RowShape& shape : kShapes) {
      // Two rows in one block: the second is encoded, the first is what it fetches.
      std::vector<std::uint8_t> rows(2 * width, 0);
      std::vector<std::uint8_t> row(width, 0);
      shape.fill(row, random);
      std::copy(row.begin(), row.end(), rows.begin() + static_cast<std::ptrdiff_t>(width));
      const std::uint8_t* source = rows.data() + width;
      const auto n = static_cast<std::int32_t>(width);
      std::int32_t plainLength = -1, fastLength = -1, fetchingLength = -1;
      rasterjet::rleEncodeRowPlain(source, plain.data(), n, &plainLength);
      rasterjet::rleEncodeRow(source, fast.data(), n, &fastLength);
      rasterjet::rleEncodeRowFetching(source, fetching.data(), n, &fetchingLength,
                                      -static_cast<std::ptrdiff_t>(width));
      const std::string expected =
          textnum::hexBytes(plain.data(), static_cast<std::size_t>(plainLength));
      ASSERT_EQ(textnum::hexBytes(fast.data(), static_cast<std::size_t>(fastLength)), expected)
          << rowContext(shape, row);
      ASSERT_EQ(textnum::hexBytes(fetching.data(), static_cast<std::size_t>(fetchingLength)),
                expected)
          << "fetching: " << rowContext(shape, row);
    }
  }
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
  // Room for the row and, before it, the row that the fetching encoder asks for.
  GuardedBlock source(2 * kLongest);
  ASSERT_TRUE(source.ok());
  std::mt19937 random(77);
  for (std::size_t length = 0; length <= kLongest; length += (length < 300 ? 1 : 37)) {
    for (int shape = 0; shape < 6; ++shape) {
      const std::vector<std::uint8_t> row = randomRow(random, length);
      // The row ends at the guard page: one byte read past it faults.
      std::uint8_t* at = source.endingAtGuard(length);
      if (length > 0) std::memcpy(at, row.data(), length);
      for (const bool fetching : {false, true}) {
        const char* name = fetching ? "fetching" : "plain call";
        // The destination is filled with a marker far past the encoder's bound.
        std::vector<std::uint8_t> out(2 * length + 64, 0xE5);
        std::int32_t encoded = -1;
        const auto n = static_cast<std::int32_t>(length);
        if (fetching) {
          rasterjet::rleEncodeRowFetching(at, out.data(), n, &encoded,
                                          -static_cast<std::ptrdiff_t>(length));
        } else {
          rasterjet::rleEncodeRow(at, out.data(), n, &encoded);
        }
        ASSERT_GE(encoded, 0) << name;
        ASSERT_LE(static_cast<std::size_t>(encoded), 2 * length) << name;
        ASSERT_EQ(encoded % 2, 0) << name;
        for (std::size_t i = static_cast<std::size_t>(encoded); i < out.size(); ++i) {
          ASSERT_EQ(out[i], 0xE5) << name << ": byte " << i << " after the " << encoded
                                  << " encoded bytes of a row of " << length;
        }
        out.resize(static_cast<std::size_t>(encoded));
        ASSERT_EQ(decode(out), row) << name << ": row of " << length;
      }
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
