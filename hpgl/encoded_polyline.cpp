/*
 * Rebuilds signed values from bytes that arrive one at a time and passes them on through Events.
 * Digits gather in accumulated_ until a closing digit; value then uses pending_ to tell a pen
 * number or fraction width from half of a coordinate pair, while flag sets how the next value or
 * pair is taken. This state lasts between calls, so begin must come before a command's bytes and
 * end after them.
 */
#include "encoded_polyline.h"

#include <cmath>

namespace hpgl {
namespace {

constexpr int kMaxShift = 48;  // digits beyond this make the value absurd
constexpr int kMaxFractionBits = 26;

}  // namespace

void EncodedPolylineDecoder::begin() {
  *this = EncodedPolylineDecoder();
}

void EncodedPolylineDecoder::byte(std::uint8_t b, std::uint64_t offset, Events& events) {
  const std::uint8_t c = base32_ ? static_cast<std::uint8_t>(b & 0x7F) : b;
  int digit = -1;
  bool last = false;
  if (base32_) {
    if (c >= 63 && c <= 94) {
      digit = c - 63;
    } else if (c >= 95 && c <= 126) {
      digit = c - 95;
      last = true;
    }
  } else if (c >= 63 && c <= 126) {
    digit = c - 63;
  } else if (c >= 191 && c <= 254) {
    digit = c - 191;
    last = true;
  }
  if (digit >= 0) {
    if (shift_ == 0) valueOffset_ = offset;
    // Accepted digits fill at most 48 bits in base 64 or 50 in base 32, so neither the shift nor
    // the later signed cast can overflow.
    if (shift_ < kMaxShift) {
      accumulated_ |= static_cast<std::uint64_t>(digit) << shift_;
      shift_ += base32_ ? 5 : 6;
    } else {
      overflow_ = true;
    }
    if (last) {
      // Bytes 71 and 194 in base 64 give digits 8 and 3: 8 + 3 * 64 = 200, whose lowest bit is 0,
      // so the value is 100. Starting with 72 instead gives 201, hence -100.
      const std::uint64_t magnitude = accumulated_ >> 1;
      const std::int64_t v = static_cast<std::int64_t>(magnitude);
      const bool valid = !overflow_ && v <= kMaxValue;
      // An invalid value is still handed on, so that it takes its place as x or y and the later
      // pairs stay in step.
      value((accumulated_ & 1) != 0 ? -v : v, valid, valueOffset_, events);
      accumulated_ = 0;
      shift_ = 0;
      overflow_ = false;
    }
    return;
  }
  const char f = static_cast<char>(c & 0x7F);
  if (f == ':' || f == '<' || f == '>' || f == '=' || f == '7') flag(f, offset, events);
  // everything else is ignored
}

void EncodedPolylineDecoder::flag(char f, std::uint64_t offset, Events& events) {
  if (shift_ != 0) {
    events.encodedWarning(valueOffset_, "PE: value cut short by a flag, dropped");
    accumulated_ = 0;
    shift_ = 0;
    overflow_ = false;
  }
  switch (f) {
    case ':':
      pending_ = Pending::PEN;
      break;
    case '>':
      pending_ = Pending::FRACTION;
      break;
    case '<':
      nextPenUp_ = true;
      break;
    case '=':
      nextAbsolute_ = true;
      break;
    case '7':
      base32_ = true;
      break;
    default:
      break;
  }
  // A pen or fraction value would come between x and y, so the waiting x is dropped. The '<' and
  // '=' flags leave it, and then apply to that same pair.
  if ((f == ':' || f == '>') && haveX_) {
    events.encodedWarning(pairOffset_, "PE: coordinate pair cut short by a flag, dropped");
    haveX_ = false;
  }
  (void)offset;
}

void EncodedPolylineDecoder::value(std::int64_t v, bool valid, std::uint64_t offset,
                                   Events& events) {
  switch (pending_) {
    case Pending::PEN:
      pending_ = Pending::COORDINATE;
      if (!valid || v < 0) {
        events.encodedWarning(offset, "PE: pen number out of range, ignored");
      } else {
        events.encodedPen(v, offset);
      }
      return;
    case Pending::FRACTION:
      pending_ = Pending::COORDINATE;
      if (!valid || v < -kMaxFractionBits || v > kMaxFractionBits) {
        events.encodedWarning(offset, "PE: fractional bits out of range (-26 to 26), ignored");
      } else {
        fractionBits_ = static_cast<int>(v);
      }
      return;
    case Pending::COORDINATE:
      break;
  }
  // With 3 fractional bits, 100 becomes 12.5; with -2 it becomes 400.
  const double scaled = std::ldexp(static_cast<double>(v), -fractionBits_);
  if (!haveX_) {
    haveX_ = true;
    xValid_ = valid;
    x_ = scaled;
    pairOffset_ = offset;
    return;
  }
  haveX_ = false;
  const bool penUp = nextPenUp_;
  const bool absolute = nextAbsolute_;
  // Cleared before the validity check, so a dropped pair does not leave its flags to the next one.
  nextPenUp_ = false;
  nextAbsolute_ = false;
  if (!xValid_ || !valid) {
    events.encodedWarning(pairOffset_, "PE: coordinate out of range, pair dropped");
    return;
  }
  events.encodedPair(x_, scaled, absolute, penUp, pairOffset_);
}

void EncodedPolylineDecoder::end(std::uint64_t offset, Events& events) {
  if (shift_ != 0) {
    events.encodedWarning(valueOffset_, "PE: encoded value cut short, dropped");
  } else if (haveX_) {
    events.encodedWarning(pairOffset_, "PE: coordinate pair cut short, dropped");
  } else if (pending_ != Pending::COORDINATE) {
    events.encodedWarning(offset, "PE: flag without its value");
  }
  begin();
}

}  // namespace hpgl
