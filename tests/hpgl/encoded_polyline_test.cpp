// The encoded-polyline decoder: values at the edges of every digit count in both bases, flags,
// and what is cut short or out of range.
#include "encoded_polyline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_sink.h"

namespace {

using hpgl_test::encodePe;

// Turns each callback of the decoder into one line of text, so that a test can compare order,
// values and offsets in a single list.
class Decoded final : public hpgl::EncodedPolylineDecoder::Events {
 public:
  void encodedPen(std::int64_t pen, std::uint64_t offset) override {
    log.push_back("pen " + std::to_string(pen) + "@" + std::to_string(offset));
  }
  // The offset is that of the pair's first digit: flags in front are not counted in, so in "<"
  // followed by a pair the pair is at 1. Pen up and absolute are written only when they hold for
  // this pair.
  void encodedPair(double x, double y, bool absolute, bool penUp, std::uint64_t offset) override {
    log.push_back(std::string(penUp ? "up " : "down ") + (absolute ? "abs " : "") +
                  hpgl_test::formatNumber(x) + "," + hpgl_test::formatNumber(y) + "@" +
                  std::to_string(offset));
  }
  void encodedWarning(std::uint64_t offset, std::string message) override {
    log.push_back("warning@" + std::to_string(offset) + " " + message);
  }
  std::vector<std::string> log;
};

// Runs one whole PE command through a fresh decoder: begin, then the bytes in order, then end. No
// state carries over from one test input to the next.
std::vector<std::string> decode(const std::string& bytes) {
  Decoded d;
  hpgl::EncodedPolylineDecoder decoder;
  decoder.begin();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Base 64 digits that end a value lie above 127, where a plain char may be negative; the cast
    // gives the decoder the byte's real value.
    decoder.byte(static_cast<std::uint8_t>(bytes[i]), i, d);
  }
  // The end is told the input's length as its offset, so a flag with nothing after it, as in ":",
  // is reported at 1. Without this call a value or pair left open would go unnoticed.
  decoder.end(bytes.size(), d);
  return d.log;
}

// Each value is sent as x and its negative as y, so both signs pass through the same digit counts.
TEST(EncodedPolyline, ValuesRoundTripInBothBases) {
  // The largest magnitude a coordinate may have; one more is dropped with a warning, as a later
  // test checks.
  const long long kMax = 1LL << 30;
  const long long values[] = {0,    1,     -1,    15,     16,      31,     32,      -32,
                              1023, 1024,  2047,  2048,   65535,   -65536, 1 << 20, kMax - 1,
                              kMax, -kMax, 12345, -67890, 1 << 25, 1 << 29};
  for (bool base32 : {false, true}) {
    for (long long v : values) {
      const std::string pair = encodePe(v, base32) + encodePe(-v, base32);
      // The leading 7 switches the decoder to base 32 and takes up a byte, which moves the pair's
      // offset from 0 to 1.
      const std::string input = (base32 ? "7" : "") + pair;
      const std::vector<std::string> got = decode(input);
      const std::string want = "down " + hpgl_test::formatNumber(static_cast<double>(v)) + "," +
                               hpgl_test::formatNumber(static_cast<double>(-v)) +
                               (base32 ? "@1" : "@0");
      EXPECT_EQ(got, std::vector<std::string>{want}) << v << (base32 ? " base 32" : " base 64");
    }
  }
}

// The sign takes the lowest bit, so a magnitude is doubled before it is split into digits. In base
// 64, 31 becomes 62 and fits one digit, while 32 becomes 64 and needs two; 2047 becomes 4094, just
// under 64 * 64, and 2048 needs a third. In base 32, 15 becomes 30 and 16 becomes 32, so the step
// comes there.
TEST(EncodedPolyline, DigitCountsAtTheirEdges) {
  // 8-bit: 5 bits of magnitude in the last digit alone, then 6 more per digit.
  EXPECT_EQ(encodePe(31).size(), 1u);
  EXPECT_EQ(encodePe(32).size(), 2u);
  EXPECT_EQ(encodePe(2047).size(), 2u);
  EXPECT_EQ(encodePe(2048).size(), 3u);
  // 7-bit: 4 bits, then 5 more per digit.
  EXPECT_EQ(encodePe(15, true).size(), 1u);
  EXPECT_EQ(encodePe(16, true).size(), 2u);
}

// Flags differ in how long they last. Pen up and absolute go back after one pair, while fractional
// bits and 7-bit mode stay on: with one fractional bit 3,5 reads as 1.5,2.5 and the next 1,1 as
// 0.5,0.5. A byte that is no digit does not end the value it interrupts.
TEST(EncodedPolyline, FlagsAndTheirValues) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"pen select", ":" + encodePe(2) + encodePe(1) + encodePe(2), {"pen 2@1", "down 1,2@2"}},
      {"pen up applies to one pair",
       "<" + encodePe(1) + encodePe(1) + encodePe(2) + encodePe(2),
       {"up 1,1@1", "down 2,2@3"}},
      {"absolute applies to one pair",
       "=" + encodePe(5) + encodePe(6) + encodePe(1) + encodePe(1),
       {"down abs 5,6@1", "down 1,1@3"}},
      {"fractional bits stay",
       ">" + encodePe(1) + encodePe(3) + encodePe(5) + encodePe(1) + encodePe(1),
       {"down 1.5,2.5@2", "down 0.5,0.5@4"}},
      {"seven-bit mode ignores the eighth bit",
       std::string("7") + char(encodePe(3, true)[0] | 0x80) + encodePe(4, true),
       {"down 3,4@1"}},
      {"ignored bytes between digits",
       encodePe(100).substr(0, 1) + " \x01,\x80" + encodePe(100).substr(1) + encodePe(0),
       {"down 100,0@0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.input), c.log) << c.name;
}

// After something is dropped, decoding must pick up again at the right place, so several cases end
// with a good pair. An x out of range still uses up its y; otherwise that y would be taken as the
// next x and every later pair would be shifted by one.
TEST(EncodedPolyline, WhatIsWrongIsDroppedWithAWarning) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> log;
  };
  // One more than the largest accepted magnitude. It takes several digits, so the offset of the
  // pair after it is worked out from its length plus the one byte of its y.
  const std::string big = encodePe((1LL << 30) + 1);
  // The question mark is a zero digit that does not end a base 64 value, so forty of them and the
  // digit of 1 make a single 41-digit x at offset 0. The 2 at offset 41 is its y, and the next
  // pair starts at 42. A value cut by a flag is dropped, but the flag itself still counts: the
  // pair after it is pen up.
  const Case cases[] = {
      {"a value cut short",
       encodePe(1) + encodePe(1) + encodePe(5000).substr(0, 1),
       {"down 1,1@0", "warning@2 PE: encoded value cut short, dropped"}},
      {"a pair cut short", encodePe(7), {"warning@0 PE: coordinate pair cut short, dropped"}},
      {"a flag without its value", ":", {"warning@1 PE: flag without its value"}},
      {"a value cut by a flag",
       encodePe(5000).substr(0, 2) + "<" + encodePe(1) + encodePe(1),
       {"warning@0 PE: value cut short by a flag, dropped", "up 1,1@3"}},
      {"a coordinate out of range",
       big + encodePe(1) + encodePe(2) + encodePe(3),
       {"warning@0 PE: coordinate out of range, pair dropped",
        "down 2,3@" + std::to_string(big.size() + 1)}},
      {"far too many digits",
       std::string(40, '?') + encodePe(1) + encodePe(2) + encodePe(4) + encodePe(5),
       {"warning@0 PE: coordinate out of range, pair dropped", "down 4,5@42"}},
      {"fractional bits out of range",
       ">" + encodePe(27) + encodePe(1) + encodePe(1),
       {"warning@1 PE: fractional bits out of range (-26 to 26), ignored", "down 1,1@2"}},
      {"a negative pen", ":" + encodePe(-1), {"warning@1 PE: pen number out of range, ignored"}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.input), c.log) << c.name;
}

}  // namespace
