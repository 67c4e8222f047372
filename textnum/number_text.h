// Numbers in and out of text, for the host program, the host library's trace, the viewers and
// the tests: one reading of a number and one spelling of it everywhere. Built on std::from_chars
// and std::to_chars, so exact and independent of the locale. Pure: no I/O, no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace textnum {

// What was wrong with the text of a number.
enum class Fault {
  none,
  notInteger,  // parseInteger: not in its form
  notNumber,   // parseDouble: not in its form
  outOfRange,  // a number, but beyond what the value may hold
};

// "not an integer", "not a number" or "number out of range" (empty for none): the first part of
// the message "WHAT: TOKEN" about a bad number.
const char* faultText(Fault fault);

// An integer: an optional sign, then decimal digits or 0x / 0X and hex digits, and nothing else
// (no blanks). Stores it in `value` and returns none when it lies within [low, high]; otherwise
// returns the fault (notInteger or outOfRange) and leaves `value` as it was.
Fault parseInteger(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& value);

// The same within the range of T (an integer type that an int64 holds).
template <typename T>
Fault parseInteger(std::string_view text, T& value) {
  static_assert(std::numeric_limits<T>::is_integer &&
                std::numeric_limits<T>::max() <= std::numeric_limits<std::int64_t>::max());
  std::int64_t v = 0;
  const Fault fault =
      parseInteger(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v);
  if (fault == Fault::none) value = static_cast<T>(v);
  return fault;
}

// A double: an integer as parseInteger reads it (so "-0" is 0), or a floating-point number with
// an optional sign: decimal with an optional exponent (1.5, .5, 2e-3), hex (0x1.8p1), "inf",
// "infinity" or "nan" in either case. A number too large for a double is out of range (write inf
// where it is meant); one too small becomes 0 or a subnormal, which is what it says. Leaves
// `value` as it was on a fault (notNumber or outOfRange).
Fault parseDouble(std::string_view text, double& value);

// The shortest decimal text that reads back as exactly `value` ("0.1", "1e+21", "-0", "inf",
// "nan").
std::string shortest(double value);

// "0x" and the hex digits of `value`, upper case, with leading zeros to at least `minDigits`
// digits: hex(0x550) is "0x550", hex(0x1B, 2) "0x1B", hex(0x8000FFFF, 8) "0x8000FFFF".
std::string hex(std::uint64_t value, int minDigits = 1);

// Appends the two upper-case hex digits of `byte`, without "0x".
void appendHexByte(std::string& out, std::uint8_t byte);

// The bytes as upper-case hex pairs separated by single blanks: "1B 45".
std::string hexBytes(const std::uint8_t* bytes, std::size_t count);

}  // namespace textnum
