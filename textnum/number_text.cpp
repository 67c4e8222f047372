#include "number_text.h"

#include <charconv>
#include <system_error>

namespace textnum {
namespace {

// Takes one leading sign off `text`; true when it was a minus.
bool takeSign(std::string_view& text) {
  if (text.empty() || (text[0] != '+' && text[0] != '-')) return false;
  const bool negative = text[0] == '-';
  text.remove_prefix(1);
  return negative;
}

// Takes a leading 0x or 0X off `text` when digits may follow it; true when it did.
bool takeHexPrefix(std::string_view& text) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  text.remove_prefix(2);
  return true;
}

bool isDigit(char c, bool hex) {
  return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// For the digits and exponent of a number that from_chars found beyond a double: true when it is
// too small rather than too large. Such a number lies hundreds of places above or below 1, so the
// place of its first significant digit and its exponent tell the two apart. A hex digit stands
// for four binary places, and a hex number's exponent counts binary places.
bool belowOne(std::string_view text, bool hex) {
  std::int64_t place = 0;  // of the first significant digit: 0 for the units, -1 for tenths
  bool inFraction = false;
  bool significant = false;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      inFraction = true;
    } else if (!isDigit(c, hex)) {
      break;
    } else if (!significant && c == '0') {
      if (inFraction) --place;
    } else if (!significant) {
      significant = true;
      if (inFraction) --place;
    } else if (!inFraction) {
      ++place;
    }
  }
  std::int64_t exponent = 0;
  if (i + 1 < text.size()) {
    std::string_view digits = text.substr(i + 1);
    const bool negative = takeSign(digits);
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    (void)end;
    if (error == std::errc::result_out_of_range || magnitude > (std::uint64_t{1} << 60)) {
      magnitude = std::uint64_t{1} << 60;
    }
    exponent =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  }
  return (hex ? 4 : 1) * place + exponent < 0;
}

// Appends the hex digits of `value`, upper case, with leading zeros to at least `minDigits`.
void appendHexDigits(std::string& out, std::uint64_t value, int minDigits) {
  char digits[16];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, 16);
  (void)error;  // 16 digits always suffice
  const int count = static_cast<int>(end - digits);
  if (minDigits > count) out.append(static_cast<std::size_t>(minDigits - count), '0');
  for (const char* d = digits; d != end; ++d) {
    out += *d >= 'a' ? static_cast<char>(*d - 'a' + 'A') : *d;
  }
}

}  // namespace

const char* faultText(Fault fault) {
  switch (fault) {
    case Fault::none:
      return "";
    case Fault::notInteger:
      return "not an integer";
    case Fault::notNumber:
      return "not a number";
    case Fault::outOfRange:
      return "number out of range";
  }
  return "";
}

Fault parseInteger(std::string_view text, std::int64_t low, std::int64_t high,
                   std::int64_t& value) {
  const bool negative = takeSign(text);
  const bool hex = takeHexPrefix(text);
  if (text.empty()) return Fault::notInteger;
  std::uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), magnitude, hex ? 16 : 10);
  if (error == std::errc::invalid_argument || end != text.data() + text.size()) {
    return Fault::notInteger;
  }
  if (error == std::errc::result_out_of_range) return Fault::outOfRange;
  constexpr std::uint64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
  if (magnitude > kInt64Max + (negative ? 1u : 0u)) return Fault::outOfRange;
  // Negated as unsigned, so that -2^63 has a magnitude too.
  const auto v = static_cast<std::int64_t>(negative ? 0u - magnitude : magnitude);
  if (v < low || v > high) return Fault::outOfRange;
  value = v;
  return Fault::none;
}

Fault parseDouble(std::string_view text, double& value) {
  std::int64_t integer = 0;
  const Fault asInteger = parseInteger(text, std::numeric_limits<std::int64_t>::min(),
                                       std::numeric_limits<std::int64_t>::max(), integer);
  if (asInteger == Fault::none) {
    value = static_cast<double>(integer);
    return Fault::none;
  }
  std::string_view rest = text;
  const bool negative = takeSign(rest);
  const bool hex = takeHexPrefix(rest);
  // from_chars takes no sign of its own here (one was taken above), and in the hex form no
  // "inf" or "nan".
  if (rest.empty() || rest[0] == '+' || rest[0] == '-' ||
      (hex && !isDigit(rest[0], true) && rest[0] != '.')) {
    return Fault::notNumber;
  }
  double v = 0;
  const auto [end, error] =
      std::from_chars(rest.data(), rest.data() + rest.size(), v,
                      hex ? std::chars_format::hex : std::chars_format::general);
  if (error == std::errc::invalid_argument || end != rest.data() + rest.size()) {
    return Fault::notNumber;
  }
  if (error == std::errc::result_out_of_range) {
    if (!belowOne(rest, hex)) return Fault::outOfRange;
    v = 0.0;
  }
  value = negative ? -v : v;
  return Fault::none;
}

std::string shortest(double value) {
  char text[32];  // the longest shortest form, "-2.2250738585072014e-308", has 24 characters
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  (void)error;  // the buffer always suffices
  return std::string(text, end);
}

std::string hex(std::uint64_t value, int minDigits) {
  std::string text = "0x";
  appendHexDigits(text, value, minDigits);
  return text;
}

void appendHexByte(std::string& out, std::uint8_t byte) {
  appendHexDigits(out, byte, 2);
}

std::string hexBytes(const std::uint8_t* bytes, std::size_t count) {
  std::string text;
  text.reserve(3 * count);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    appendHexByte(text, bytes[i]);
  }
  return text;
}

}  // namespace textnum
