// Numbers in and out of text: what the readers take and refuse (and why), that every double
// comes back from its shortest text, and the hex spellings of the trace and the messages.
#include "number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "token_message.h"

namespace {

using textnum::Fault;

// Keeps Fault::none away from faultText, so a failure message can name the outcome whether the
// parse gave a fault or not.
const char* faultName(Fault fault) {
  return fault == Fault::none ? "none" : textnum::faultText(fault);
}

// Passes the full int64 range as the limits, so only the spelling and the width of the type decide
// the result.
TEST(ParseInteger, ReadsDecimalAndHexWithASign) {
  struct Case {
    const char* text;
    std::int64_t value;
  };
  // Leading zeros do not mean octal: 007 is 7. Hex digits and the x may be in either case, so 0XaB
  // is 10 * 16 + 11 = 171. The magnitude of the minimum is 2^63, one more than the maximum, so a
  // reader that built the positive number first and then negated it would overflow on the last two
  // rows.
  const Case cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+7", 7},
      {"-12", -12},
      {"007", 7},
      {"0x1F", 31},
      {"0XaB", 171},
      {"-0x10", -16},
      {"+0x0", 0},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"-0x8000000000000000", std::numeric_limits<std::int64_t>::min()},
  };
  for (const Case& c : cases) {
    // 99 is none of the expected values, so a reader that reports success without storing its
    // result fails the comparison below.
    std::int64_t value = 99;
    const Fault fault = textnum::parseInteger(c.text, std::numeric_limits<std::int64_t>::min(),
                                              std::numeric_limits<std::int64_t>::max(), value);
    EXPECT_EQ(fault, Fault::none) << c.text << ": " << faultName(fault);
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(ParseInteger, SaysWhatIsWrongAndKeepsTheValue) {
  struct Case {
    const char* text;
    Fault fault;
  };
  // notInteger is about the shape of the text and outOfRange about well-formed digits that do not
  // fit. A sign must stand before the 0x, at least one digit must follow it, and spaces are not
  // skipped at either end. The hex row in the second group is 2^64: its low 64 bits are zero, so a
  // reader that let the value wrap would return 0.
  const Case cases[] = {
      {"", Fault::notInteger},
      {"+", Fault::notInteger},
      {"-", Fault::notInteger},
      {"0x", Fault::notInteger},
      {"-0x", Fault::notInteger},
      {"1,5", Fault::notInteger},
      {"5,", Fault::notInteger},
      {"1.0", Fault::notInteger},
      {"1e3", Fault::notInteger},
      {"--1", Fault::notInteger},
      {"+-1", Fault::notInteger},
      {"0x-1", Fault::notInteger},
      {"0x+1", Fault::notInteger},
      {" 1", Fault::notInteger},
      {"1 ", Fault::notInteger},
      {"0x1G", Fault::notInteger},
      {"12a", Fault::notInteger},
      {"x", Fault::notInteger},
      {"9223372036854775808", Fault::outOfRange},
      {"-9223372036854775809", Fault::outOfRange},
      {"0x10000000000000000", Fault::outOfRange},
      {"99999999999999999999999999", Fault::outOfRange},
  };
  for (const Case& c : cases) {
    std::int64_t value = 99;
    const Fault fault = textnum::parseInteger(c.text, std::numeric_limits<std::int64_t>::min(),
                                              std::numeric_limits<std::int64_t>::max(), value);
    EXPECT_EQ(fault, c.fault) << '"' << c.text << "\": " << faultName(fault);
    // A refused text must leave the caller's variable as it was, which lets a caller keep a
    // default there.
    EXPECT_EQ(value, 99) << c.text;
  }
}

// The two-argument form takes its limits from the type of the variable; the four-argument form at
// the end takes them from the caller.
TEST(ParseInteger, KeepsToTheRangeOfTheType) {
  std::int16_t i16 = 5;
  EXPECT_EQ(textnum::parseInteger("32767", i16), Fault::none);
  EXPECT_EQ(i16, 32767);
  EXPECT_EQ(textnum::parseInteger("-32768", i16), Fault::none);
  EXPECT_EQ(i16, -32768);
  EXPECT_EQ(textnum::parseInteger("32768", i16), Fault::outOfRange);
  // -0x8001 is -32769, one below the smallest int16, so the range applies to hex as it does to
  // decimal.
  EXPECT_EQ(textnum::parseInteger("-0x8001", i16), Fault::outOfRange);
  // Still the value of the last accepted text: neither of the two refusals above stored anything.
  EXPECT_EQ(i16, -32768);

  std::int32_t i32 = 0;
  EXPECT_EQ(textnum::parseInteger("-2147483648", i32), Fault::none);
  EXPECT_EQ(i32, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(textnum::parseInteger("2147483648", i32), Fault::outOfRange);
  // 2^32 has 32 zero low bits. Narrowing to the type before the range check would turn it into an
  // accepted 0.
  EXPECT_EQ(textnum::parseInteger("4294967296", i32), Fault::outOfRange);

  std::uint32_t u32 = 0;
  EXPECT_EQ(textnum::parseInteger("0xFFFFFFFF", u32), Fault::none);
  EXPECT_EQ(u32, 0xFFFFFFFFu);
  // -1 is a well-formed integer, so the fault is the range and not the spelling. A plain cast to
  // unsigned would have made it 0xFFFFFFFF.
  EXPECT_EQ(textnum::parseInteger("-1", u32), Fault::outOfRange);
  EXPECT_EQ(textnum::parseInteger("0x100000000", u32), Fault::outOfRange);

  // Both limits are inclusive: 0 lies below 1 and is refused, 10 equals the upper limit and is
  // taken.
  std::int64_t ranged = 0;
  EXPECT_EQ(textnum::parseInteger("0", 1, 10, ranged), Fault::outOfRange);
  EXPECT_EQ(textnum::parseInteger("10", 1, 10, ranged), Fault::none);
  EXPECT_EQ(ranged, 10);
}

TEST(ParseDouble, ReadsIntegersAndEveryFloatingPointForm) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    double value;
  };
  // The values are compared exactly, so the reader must round to the nearest double just as the
  // compiler does for the literals. In hex floating point the exponent is a power of two: 0x1.8p1
  // is 1.5 * 2 = 3 and 0x.8p1 is 0.5 * 2 = 1.
  const Case cases[] = {
      {"0", 0.0},
      {"0x10", 16.0},
      {"-0x10", -16.0},
      {"1.5", 1.5},
      {"+1.5", 1.5},
      {"-2e-3", -2e-3},
      {"1E3", 1000.0},
      {"2e+2", 200.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"0.1", 0.1},
      {"0.25", 0.25},
      {"0.084666666666666668", 25.4 / 300},
      {"9007199254740993", 9007199254740992.0},  // 2^53 + 1 rounds to even
      {"99999999999999999999", 1e20},            // beyond an int64: read as a double
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"4e-320", 4e-320},  // subnormal
      {"0x1.8p1", 3.0},    // hex floating point
      {"0x.8p1", 1.0},
      {"inf", inf},
      {"-inf", -inf},
      {"+INF", inf},
      {"Infinity", inf},
  };
  for (const Case& c : cases) {
    double value = 99;
    const Fault fault = textnum::parseDouble(c.text, value);
    EXPECT_EQ(fault, Fault::none) << c.text << ": " << faultName(fault);
    EXPECT_EQ(value, c.value) << c.text;
  }
  // NaN is unequal to everything, itself included, so it cannot stand in the table above and is
  // checked with isnan.
  double nan = 0;
  EXPECT_EQ(textnum::parseDouble("nan", nan), Fault::none);
  EXPECT_TRUE(std::isnan(nan));
  EXPECT_EQ(textnum::parseDouble("-NaN", nan), Fault::none);
  EXPECT_TRUE(std::isnan(nan));
}

// Underflow is not a fault: a number too small for a double reads as zero, while the next test has
// numbers too large refused. The smallest subnormal is 2^-1074, so 0x1p-1080 rounds to zero, and
// an exponent of any length must not upset the reader.
TEST(ParseDouble, SignedZerosAndNumbersTooSmallForADouble) {
  struct Case {
    const char* text;
    bool negative;
  };
  // An integer zero is +0; a floating-point zero keeps its sign, as does one that underflows.
  const Case cases[] = {
      {"-0", false},
      {"0.0", false},
      {"-0.0", true},
      {"1e-400", false},
      {"-1e-400", true},
      {"0.0000e-99999", false},
      {"0x1p-1080", false},
      {"-0x1p-1080", true},
      {"1e-99999999999999999999999", false},
      {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000001",
       false},
  };
  for (const Case& c : cases) {
    double value = 99;
    const Fault fault = textnum::parseDouble(c.text, value);
    EXPECT_EQ(fault, Fault::none) << c.text << ": " << faultName(fault);
    EXPECT_EQ(value, 0.0) << c.text;
    // 0.0 == -0.0 is true, so the comparison above cannot tell the two zeros apart and the sign
    // bit needs its own check.
    EXPECT_EQ(std::signbit(value), c.negative) << c.text;
  }
}

TEST(ParseDouble, SaysWhatIsWrongAndKeepsTheValue) {
  struct Case {
    const char* text;
    Fault fault;
  };
  // The whole text must be a number: "infinite" begins with a valid "inf" and is still refused for
  // the rest. Of those out of range, 1.8e308 is just above the largest double and 0x1p1024 is the
  // first power of two past it; the long row shows that plain digits overflow without an exponent
  // too.
  const Case cases[] = {
      {"", Fault::notNumber},
      {"+", Fault::notNumber},
      {".", Fault::notNumber},
      {"e5", Fault::notNumber},
      {"1e", Fault::notNumber},
      {"1e+", Fault::notNumber},
      {"1,5", Fault::notNumber},
      {"1.5.", Fault::notNumber},
      {"+-1.5", Fault::notNumber},
      {"-+1.5", Fault::notNumber},
      {"--inf", Fault::notNumber},
      {"0xinf", Fault::notNumber},
      {"0x1p", Fault::notNumber},
      {"1.5 ", Fault::notNumber},
      {"infinite", Fault::notNumber},
      {"1e999", Fault::outOfRange},
      {"-1e999", Fault::outOfRange},
      {"1.8e308", Fault::outOfRange},
      {"0x1p1024", Fault::outOfRange},
      {"1e99999999999999999999999", Fault::outOfRange},
      {"100000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000",
       Fault::outOfRange},
  };
  for (const Case& c : cases) {
    double value = 99;
    const Fault fault = textnum::parseDouble(c.text, value);
    EXPECT_EQ(fault, c.fault) << '"' << c.text << "\": " << faultName(fault);
    EXPECT_EQ(value, 99) << c.text;
  }
}

TEST(Shortest, EveryDoubleComesBackFromItsText) {
  struct Case {
    double value;
    const char* text;
  };
  // Only as many digits are written as are needed to find the same double again: 25.4 / 300 takes
  // 16 significant digits here, while the longer 0.084666666666666668 in the reader's test gives
  // the same value.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {100.0, "100"},
      {1e21, "1e+21"},
      {25.4 / 300, "0.08466666666666667"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(textnum::shortest(c.value), c.text);

  // Random bit patterns: every finite double, subnormals included, and the integers among them.
  std::mt19937_64 random(20240611);
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    // The standard fixes the sequence of mt19937_64 for a given seed, so a failure comes back with
    // the same number on each run.
    const std::uint64_t bits = random();
    double v;
    // Copying the bytes is the defined way to view an integer's bits as a double; a pointer cast
    // would break the aliasing rules.
    std::memcpy(&v, &bits, sizeof v);
    // Infinities and NaNs have all exponent bits set, one pattern in 2048, so about 98 of the
    // 200000 are skipped here.
    if (!std::isfinite(v)) continue;
    // The largest double, about 1.8e308, becomes about 1.8e18, which fits an int64. Values below
    // 1e290 in magnitude become a zero that keeps its sign, hence the allowance for zeros in the
    // check below.
    if (i % 4 == 0) v = std::trunc(v / 1e290);  // some in the integer range too
    const std::string text = textnum::shortest(v);
    double back = 0;
    ASSERT_EQ(textnum::parseDouble(text, back), Fault::none) << text;
    // An integer text is read as an integer, and so gives +0 for -0.
    ASSERT_TRUE(back == v && (v == 0 || std::signbit(back) == std::signbit(v)))
        << text << " read back as " << textnum::shortest(back);
    ++checked;
  }
  // Guards against a loop that skips nearly everything and so passes without having tested much.
  EXPECT_GT(checked, 190000);
}

TEST(Hex, SpellsValuesAndBytesInUpperCase) {
  EXPECT_EQ(textnum::hex(0x550), "0x550");
  EXPECT_EQ(textnum::hex(0), "0x0");
  EXPECT_EQ(textnum::hex(0x1B, 2), "0x1B");
  EXPECT_EQ(textnum::hex(0x7, 2), "0x07");
  EXPECT_EQ(textnum::hex(0x8000FFFF, 8), "0x8000FFFF");
  EXPECT_EQ(textnum::hex(0x5, 8), "0x00000005");
  // The second argument is a least width: shorter values are padded with zeros, as 0x7 to 0x07,
  // and longer ones are never cut.
  EXPECT_EQ(textnum::hex(0xABCDEF, 2), "0xABCDEF");
  EXPECT_EQ(textnum::hex(std::numeric_limits<std::uint64_t>::max()), "0xFFFFFFFFFFFFFFFF");

  const std::uint8_t bytes[] = {0x00, 0x0F, 0x1B, 0xA0, 0xFF};
  EXPECT_EQ(textnum::hexBytes(bytes, sizeof bytes), "00 0F 1B A0 FF");
  EXPECT_EQ(textnum::hexBytes(bytes, 1), "00");
  // No bytes give an empty text, and the spaces stand only between bytes.
  EXPECT_EQ(textnum::hexBytes(bytes, 0), "");
  std::string out = "write ";
  // Adds to the end of the text it is given, with two digits and no 0x.
  textnum::appendHexByte(out, 0xC8);
  EXPECT_EQ(out, "write C8");
}

TEST(TokenMessage, NamesThePlaceWhatWasWrongAndTheToken) {
  // The message is built from the inside out: tokenMessage joins the reason and the token, then
  // lineMessage puts the file and line before them.
  EXPECT_EQ(textnum::lineMessage("a.journal", 3, textnum::tokenMessage("unknown command", "pd")),
            "a.journal:3: unknown command: pd");
  // Given a Fault instead of a text, tokenMessage supplies the words itself, so the same token can
  // be described differently according to what was asked of it.
  EXPECT_EQ(textnum::tokenMessage(Fault::notInteger, "1.5"), "not an integer: 1.5");
  EXPECT_EQ(textnum::tokenMessage(Fault::notNumber, "1,x"), "not a number: 1,x");
  EXPECT_EQ(textnum::tokenMessage(Fault::outOfRange, "1e999"), "number out of range: 1e999");
}

}  // namespace
