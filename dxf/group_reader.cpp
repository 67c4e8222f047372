#include "group_reader.h"

#include <cstring>

#include "number_text.h"

namespace dxf {

namespace {

bool isBlank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');  // tab, line feed, vertical tab, form feed, CR
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// How a binary file stores the value of a group code.
enum class ValueType { STRING, DOUBLE, INT16, INT32, INT64, BOOL, CHUNK, UNKNOWN };

ValueType valueType(int code) {
  if (code >= 0 && code <= 9) return ValueType::STRING;
  if (code >= 10 && code <= 59) return ValueType::DOUBLE;
  if (code >= 60 && code <= 79) return ValueType::INT16;
  if (code >= 90 && code <= 99) return ValueType::INT32;
  if (code == 100 || code == 101 || code == 102 || code == 105) return ValueType::STRING;
  if (code >= 110 && code <= 149) return ValueType::DOUBLE;
  if (code >= 160 && code <= 169) return ValueType::INT64;
  if (code >= 170 && code <= 179) return ValueType::INT16;
  if (code >= 210 && code <= 239) return ValueType::DOUBLE;
  if (code >= 270 && code <= 289) return ValueType::INT16;
  if (code >= 290 && code <= 299) return ValueType::BOOL;
  if (code >= 300 && code <= 309) return ValueType::STRING;
  if (code >= 310 && code <= 319) return ValueType::CHUNK;
  if (code >= 320 && code <= 369) return ValueType::STRING;
  if (code >= 370 && code <= 389) return ValueType::INT16;
  if (code >= 390 && code <= 399) return ValueType::STRING;
  if (code >= 400 && code <= 409) return ValueType::INT16;
  if (code >= 410 && code <= 419) return ValueType::STRING;
  if (code >= 420 && code <= 429) return ValueType::INT32;
  if (code >= 430 && code <= 439) return ValueType::STRING;
  if (code >= 440 && code <= 459) return ValueType::INT32;
  if (code >= 460 && code <= 469) return ValueType::DOUBLE;
  if (code >= 470 && code <= 481) return ValueType::STRING;
  if (code == 999) return ValueType::STRING;
  if (code == 1004) return ValueType::CHUNK;
  if (code >= 1000 && code <= 1009) return ValueType::STRING;
  if (code >= 1010 && code <= 1059) return ValueType::DOUBLE;
  if (code >= 1060 && code <= 1070) return ValueType::INT16;
  if (code == 1071) return ValueType::INT32;
  return ValueType::UNKNOWN;
}

std::uint64_t littleEndian(const std::uint8_t* p, int n) {
  std::uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Powers of ten that a double holds exactly.
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The plain forms that most values have ("-12", "0.5", "120.25"), read without the general
// parser: an optional minus, at most 18 digits in all, at most one point (and a digit on one
// side of it). An integer is exact; a number with a point is exact too when its digits fit a
// double's mantissa (at most 15) and the point is at most 22 places in, since then the one
// division by an exact power of ten rounds correctly. Anything else (a plus, an exponent, hex,
// more digits) is false, for the general parser, which gives the same value for these forms.
// `point` is -1 for an integer, else the digits after the point.
bool plainDecimal(std::string_view t, bool& negative, std::uint64_t& digits, int& point,
                  int& count) {
  static constexpr std::uint32_t kTens[] = {1,      10,      100,      1000,      10000,
                                            100000, 1000000, 10000000, 100000000, 1000000000};
  const char* p = t.data();
  const char* const end = p + t.size();
  negative = p != end && *p == '-';
  if (negative) ++p;
  // Nine digits at a time fit 32 bits (cheaper than 64 on a 32-bit build).
  std::uint32_t high = 0;
  std::uint32_t low = 0;
  int highCount = 0;
  int lowCount = 0;
  int after = -1;
  for (; p != end; ++p) {
    const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
    if (d < 10) {
      if (highCount < 9) {
        high = high * 10 + d;
        ++highCount;
      } else if (lowCount < 9) {
        low = low * 10 + d;
        ++lowCount;
      } else {
        return false;
      }
      if (after >= 0) ++after;
    } else if (*p == '.' && after < 0) {
      after = 0;
    } else {
      return false;
    }
  }
  count = highCount + lowCount;
  point = after;
  digits = lowCount == 0 ? high : std::uint64_t{high} * kTens[lowCount] + low;
  return count > 0;
}

bool fastReal(std::string_view t, double& out) {
  bool negative = false;
  std::uint64_t digits = 0;
  int point = -1;
  int count = 0;
  if (!plainDecimal(t, negative, digits, point, count)) return false;
  if (point < 0) {
    // As an integer ("-0" is 0, not -0).
    const double v = static_cast<double>(digits);
    out = negative && digits != 0 ? -v : v;
    return true;
  }
  if (count > 15) return false;
  const double v = static_cast<double>(digits) / kExactTens[point];
  out = negative ? -v : v;
  return true;
}

bool fastInteger(std::string_view t, std::int64_t& out) {
  bool negative = false;
  std::uint64_t digits = 0;
  int point = -1;
  int count = 0;
  if (!plainDecimal(t, negative, digits, point, count) || point >= 0) return false;
  out = negative ? -static_cast<std::int64_t>(digits) : static_cast<std::int64_t>(digits);
  return true;
}

}  // namespace

bool Group::real(double& out) const {
  if (binaryNumber) {
    out = number;
    return true;
  }
  const std::string_view t = trimmed(text);
  if (fastReal(t, out)) return true;
  return textnum::parseDouble(t, out) == textnum::Fault::none;
}

bool Group::integer(std::int64_t& out) const {
  if (binaryNumber) {
    if (!(number >= -9.2e18 && number <= 9.2e18)) return false;
    out = static_cast<std::int64_t>(number);
    return true;
  }
  std::string_view t = trimmed(text);
  if (fastInteger(t, out)) return true;
  if (textnum::parseInteger(t, INT64_MIN, INT64_MAX, out) == textnum::Fault::none) return true;
  // Some writers put a decimal point on integers ("1.0").
  double d = 0.0;
  if (textnum::parseDouble(t, d) != textnum::Fault::none || !(d >= -9.2e18 && d <= 9.2e18)) {
    return false;
  }
  out = static_cast<std::int64_t>(d);
  return true;
}

void GroupReader::feed(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  bytes_ += n;
  if (mode_ == Mode::STOPPED) return;
  if (mode_ == Mode::START) {
    // Until the first 22 bytes tell binary from text.
    while (n > 0 && head_.size() < kBinarySentinel.size()) {
      head_.push_back(static_cast<char>(*p++));
      --n;
      if (head_.back() != kBinarySentinel[head_.size() - 1]) break;
    }
    if (head_.size() == kBinarySentinel.size() && head_ == kBinarySentinel) {
      mode_ = Mode::BINARY_START;
      binary_ = true;
      bufStart_ = kBinarySentinel.size();
    } else if (head_.empty() || head_.back() == kBinarySentinel[head_.size() - 1]) {
      return;  // still a prefix of the sentinel; more bytes needed
    } else {
      mode_ = Mode::ASCII;
      lineNumber_ = 1;
      std::string head = std::move(head_);
      head_.clear();
      asciiBytes(reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
    }
  }
  if (mode_ == Mode::ASCII) {
    asciiBytes(p, n);
  } else if (mode_ != Mode::STOPPED) {
    buf_.insert(buf_.end(), p, p + n);
    binaryBytes();
  }
}

void GroupReader::asciiBytes(const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const void* nl = std::memchr(p, '\n', n);
    const std::size_t take = nl ? static_cast<const std::uint8_t*>(nl) - p : n;
    const std::size_t room = kMaxValueBytes > line_.size() ? kMaxValueBytes - line_.size() : 0;
    if (take > room) lineCut_ = true;
    line_.append(reinterpret_cast<const char*>(p), take < room ? take : room);
    if (!nl) return;
    p += take + 1;
    n -= take + 1;
    asciiLine();
    line_.clear();
    lineCut_ = false;
    ++lineNumber_;
  }
}

void GroupReader::asciiLine() {
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  // A byte-order mark, as some editors write one, before the first group.
  if (lineNumber_ == 1 && line_.rfind("\xEF\xBB\xBF", 0) == 0) line_.erase(0, 3);
  if (lineCut_) {
    handler_.groupWarning(
        drawing::InputPlace::line(lineNumber_),
        "line longer than " + std::to_string(kMaxValueBytes) + " bytes: cut there");
  }
  if (!haveCode_) {
    std::int64_t code = 0;
    const std::string_view t = trimmed(line_);
    if ((!fastInteger(t, code) || code < -32768 || code > 32767) &&
        textnum::parseInteger(t, -32768, 32767, code) != textnum::Fault::none) {
      std::string shown(t.substr(0, 40));
      handler_.groupWarning(drawing::InputPlace::line(lineNumber_),
                            "not a group code: \"" + shown + "\" (line skipped)");
      return;
    }
    pending_.code = static_cast<int>(code);
    pending_.at = lineNumber_;
    haveCode_ = true;
    return;
  }
  haveCode_ = false;
  // String values keep their inner blanks; only the line end is taken off, and blanks at the
  // ends of numbers are stepped over when they are read.
  pending_.text.swap(line_);  // line_ is cleared after this line
  handler_.group(pending_);
}

void GroupReader::binaryBytes() {
  if (mode_ == Mode::BINARY_START) {
    if (buf_.size() < 2) return;
    // "0 SECTION" first: a two-byte code 0 has a second zero byte, a one-byte code has 'S'.
    mode_ = buf_[0] == 0 && buf_[1] == 0 ? Mode::BINARY_LONG : Mode::BINARY_SHORT;
  }
  while (mode_ != Mode::STOPPED && binaryGroup()) {
  }
  if (pos_ > 0) {
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_));
    bufStart_ += pos_;
    pos_ = 0;
  }
}

bool GroupReader::binaryGroup() {
  const std::size_t avail = buf_.size() - pos_;
  const std::uint8_t* p = buf_.data() + pos_;
  std::size_t used = 0;
  int code = 0;
  if (mode_ == Mode::BINARY_LONG) {
    if (avail < 2) return false;
    code = static_cast<std::int16_t>(littleEndian(p, 2));
    used = 2;
  } else {
    if (avail < 1) return false;
    code = p[0];
    used = 1;
    if (code == 255) {
      if (avail < 3) return false;
      code = static_cast<std::int16_t>(littleEndian(p + 1, 2));
      used = 3;
    }
  }
  const std::uint64_t at = bufStart_ + pos_;
  Group g;
  g.code = code;
  g.at = at;
  auto fixed = [&](int size) {
    if (avail < used + static_cast<std::size_t>(size)) return false;
    const std::uint64_t raw = littleEndian(p + used, size);
    used += static_cast<std::size_t>(size);
    g.binaryNumber = true;
    switch (size) {
      case 1:
        g.number = raw;
        break;
      case 2:
        g.number = static_cast<std::int16_t>(raw);
        break;
      case 4:
        g.number = static_cast<std::int32_t>(raw);
        break;
      default:
        g.number = static_cast<double>(static_cast<std::int64_t>(raw));
        break;
    }
    return true;
  };
  switch (valueType(code)) {
    case ValueType::STRING: {
      const void* end = std::memchr(p + used, 0, avail - used);
      if (!end) {
        if (avail - used > kMaxValueBytes) {
          handler_.groupWarning(drawing::InputPlace::byte(at),
                                "a string of group " + std::to_string(code) +
                                    " without its end: the rest is not read");
          mode_ = Mode::STOPPED;
        }
        return false;
      }
      const std::size_t len = static_cast<const std::uint8_t*>(end) - (p + used);
      g.text.assign(reinterpret_cast<const char*>(p + used), len);
      used += len + 1;
      break;
    }
    case ValueType::DOUBLE: {
      if (avail < used + 8) return false;
      std::uint64_t raw = littleEndian(p + used, 8);
      std::memcpy(&g.number, &raw, 8);
      g.binaryNumber = true;
      used += 8;
      break;
    }
    case ValueType::INT16:
      if (!fixed(2)) return false;
      break;
    case ValueType::INT32:
      if (!fixed(4)) return false;
      break;
    case ValueType::INT64:
      if (!fixed(8)) return false;
      break;
    case ValueType::BOOL:
      if (!fixed(1)) return false;
      break;
    case ValueType::CHUNK: {
      if (avail < used + 1) return false;
      const std::size_t len = p[used];
      if (avail < used + 1 + len) return false;
      used += 1 + len;  // binary data: nothing drawn needs it
      break;
    }
    case ValueType::UNKNOWN:
      handler_.groupWarning(drawing::InputPlace::byte(at),
                            "unknown group code " + std::to_string(code) +
                                ": the rest of the binary file is not read");
      mode_ = Mode::STOPPED;
      return false;
  }
  pos_ += used;
  handler_.group(g);
  return true;
}

void GroupReader::finish() {
  if (mode_ == Mode::START && !head_.empty()) {
    // Shorter than the sentinel: text.
    mode_ = Mode::ASCII;
    lineNumber_ = 1;
    std::string head = std::move(head_);
    asciiBytes(reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
  }
  if (mode_ == Mode::ASCII) {
    if (!line_.empty()) {
      asciiLine();
      line_.clear();
    }
    if (haveCode_) {
      handler_.groupWarning(
          drawing::InputPlace::line(pending_.at),
          "the file ends after group code " + std::to_string(pending_.code) + " without its value");
      haveCode_ = false;
    }
  } else if (binary() && pos_ < buf_.size()) {
    handler_.groupWarning(drawing::InputPlace::byte(bufStart_ + pos_),
                          "the file ends within a group");
  }
  mode_ = Mode::STOPPED;
}

}  // namespace dxf
