// Fuzz target `dxf`: the DXF reader on arbitrary bytes, whole and in pieces.
//
// Whatever the bytes, the reader keeps its promises to the sink: pens 1 to 8, finite widths,
// polylines of two or more distinct consecutive points, every point finite and within the
// reader's coordinate bound, one page, one end and nothing after it, warnings at a line (ASCII)
// or byte (binary) inside the input. The input read in pieces of a size taken from the input
// itself draws exactly what it draws whole.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "dxf_reader.h"
#include "fuzz_check.h"

using fuzzcheck::require;

namespace {

class CheckingSink final : public drawing::Sink {
 public:
  CheckingSink(std::size_t inputSize, std::size_t inputLines)
      : inputSize_(inputSize), inputLines_(inputLines) {}

  void selectPen(int pen) override {
    live();
    require(pen >= 1 && pen <= 8, "pen %d", pen);
    mix(0x100u + static_cast<std::uint32_t>(pen));
  }
  void penWidth(double width) override {
    live();
    require(std::isfinite(width) && width >= 0.0, "pen width %g", width);
    mixDouble(width);
  }
  void polyline(std::span<const drawing::Point2> points) override {
    live();
    require(points.size() >= 2, "a polyline of %zu points", points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      inRange(points[i]);
      if (i > 0) {
        require(!(points[i] == points[i - 1]), "repeated point %g,%g in a polyline", points[i].x,
                points[i].y);
      }
      mixDouble(points[i].x);
      mixDouble(points[i].y);
    }
    mix(0x200u);
  }
  void dot(drawing::Point2 at) override {
    live();
    inRange(at);
    mixDouble(at.x);
    mixDouble(at.y);
    mix(0x300u);
  }
  void newPage() override { require(false, "a DXF drawing has one page"); }
  void end() override {
    live();
    ended_ = true;
  }
  void warning(drawing::InputPlace where, std::string_view message) override {
    live();
    if (where.unit == drawing::InputPlace::Unit::LINE) {
      require(where.at >= 1 && where.at <= inputLines_ + 1, "warning at line %llu of %zu",
              static_cast<unsigned long long>(where.at), inputLines_);
    } else {
      require(where.at <= inputSize_, "warning at byte %llu of %zu",
              static_cast<unsigned long long>(where.at), inputSize_);
    }
    require(!message.empty(), "a warning without a message");
    mix(0x500u + where.at);
  }

  bool ended() const { return ended_; }
  std::uint64_t digest() const { return digest_; }

 private:
  void live() const { require(!ended_, "a sink call after end"); }
  void inRange(drawing::Point2 p) const {
    require(
        std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= 1e9 && std::fabs(p.y) <= 1e9,
        "point %g,%g out of range", p.x, p.y);
  }
  void mix(std::uint64_t v) { digest_ = (digest_ ^ v) * 0x100000001B3ull; }
  void mixDouble(double d) {
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof d);
    __builtin_memcpy(&bits, &d, sizeof d);
    mix(bits);
  }

  std::size_t inputSize_;
  std::size_t inputLines_;
  std::uint64_t digest_ = 0xCBF29CE484222325ull;
  bool ended_ = false;
};

// Reads `input` in pieces of `piece` bytes (0: whole) and returns what the sink saw; with
// `measuring`, as a session's measuring reading (only the extent wanted).
std::uint64_t play(std::span<const std::uint8_t> input, std::size_t piece, bool measuring = false) {
  const auto lines = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n'));
  CheckingSink sink(input.size(), lines);
  dxf::ReaderOptions options;
  options.measuring = measuring;
  // Small inputs can ask for a great many block entities; a lower budget keeps each run short.
  options.maxBlockEntities = 20000;
  dxf::Reader reader(sink, options);
  if (piece == 0) {
    reader.feed(input);
  } else {
    for (std::size_t at = 0; at < input.size(); at += piece) {
      reader.feed(input.subspan(at, std::min(piece, input.size() - at)));
    }
  }
  reader.finish();
  require(sink.ended(), "finish without end");
  require(reader.bytesRead() == input.size(), "%llu of %zu bytes read",
          static_cast<unsigned long long>(reader.bytesRead()), input.size());
  return sink.digest();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  const std::uint64_t whole = play(input, 0);
  // A piece size from the first byte, 1 to 64: cuts inside codes, values and binary numbers.
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 64;
  require(whole == play(input, piece),
          "read in pieces of %zu bytes, the drawing differs from the whole", piece);
  // The measuring reading keeps the sink's contract too.
  play(input, 0, true);
  return 0;
}
