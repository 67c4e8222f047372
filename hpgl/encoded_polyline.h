// The decoder of encoded polylines (PE): bytes in, pen selections and coordinate pairs out.
//
// Each value is a signed integer (sign in the lowest bit) written in base 64 (bytes 63..126
// for the digits that go on, 191..254 for the last one) or, after the '7' flag, base 32
// (63..94 and 95..126, the eighth bit ignored), least significant digit first. Flags, whose
// eighth bit is ignored: ':' the next value is a pen number, '<' the next pair is a pen-up move,
// '>' the next value is the number of fractional bits of the coordinates, '=' the next pair is
// absolute, '7' base 32 from here on. Other bytes (blanks, control characters, 128..160, 255)
// are ignored.
#pragma once

#include <cstdint>
#include <string>

namespace hpgl {

class EncodedPolylineDecoder {
 public:
  class Events {
   public:
    virtual ~Events() = default;
    virtual void encodedPen(std::int64_t pen, std::uint64_t offset) = 0;
    // A pair in current units: relative to the pen unless `absolute`.
    virtual void encodedPair(double x, double y, bool absolute, bool penUp,
                             std::uint64_t offset) = 0;
    virtual void encodedWarning(std::uint64_t offset, std::string message) = 0;
  };

  // Starts a PE command: base 64, no fractional bits, no flag pending.
  void begin();
  void byte(std::uint8_t b, std::uint64_t offset, Events& events);
  // Ends the command; a value or a pair left incomplete is dropped with a warning.
  void end(std::uint64_t offset, Events& events);

  // The largest coordinate or pen value taken, in magnitude; larger ones are dropped.
  static constexpr std::int64_t kMaxValue = std::int64_t{1} << 30;

 private:
  enum class Pending { COORDINATE, PEN, FRACTION };

  void value(std::int64_t v, bool valid, std::uint64_t offset, Events& events);
  void flag(char f, std::uint64_t offset, Events& events);

  bool base32_ = false;
  int fractionBits_ = 0;
  Pending pending_ = Pending::COORDINATE;
  bool nextPenUp_ = false;
  bool nextAbsolute_ = false;
  // The value being read.
  std::uint64_t accumulated_ = 0;
  int shift_ = 0;
  bool overflow_ = false;
  std::uint64_t valueOffset_ = 0;
  // The x of a pair whose y has not come yet.
  bool haveX_ = false;
  bool xValid_ = true;
  double x_ = 0.0;
  std::uint64_t pairOffset_ = 0;
};

}  // namespace hpgl
