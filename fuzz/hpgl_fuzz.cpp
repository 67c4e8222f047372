// Fuzz target `hpgl`: the HP-GL / HP-GL/2 reader on arbitrary bytes, whole and in pieces.
//
// Whatever the bytes, the reader keeps its promises to the sink: pens 1 to 8, finite widths,
// polylines of two or more distinct consecutive points, every point on the sheet, no empty page,
// one end and nothing after it, warnings with an offset inside the input. The input read in
// pieces of a size taken from the input itself draws exactly what it draws whole, and the
// memory that the reader holds between pieces stays under a fixed bound.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "fuzz_check.h"
#include "reader.h"

using fuzzcheck::require;

namespace {

// What a reader between pieces may hold: its framer's buffers and the polygon buffer's points
// are bounded by constants of the reader; this is well above them.
constexpr std::size_t kRetainedLimit = 4 * 1024 * 1024;

class CheckingSink final : public hpgl::Sink {
 public:
  CheckingSink(const hpgl::Device& device, std::size_t inputSize)
      : device_(device), inputSize_(inputSize) {}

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
  void polyline(std::span<const hpgl::Point2> points) override {
    live();
    require(points.size() >= 2, "a polyline of %zu points", points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      onSheet(points[i]);
      if (i > 0) {
        require(!(points[i].x == points[i - 1].x && points[i].y == points[i - 1].y),
                "repeated point %g,%g in a polyline", points[i].x, points[i].y);
      }
      mixDouble(points[i].x);
      mixDouble(points[i].y);
    }
    ++drawn_;
    mix(0x200u);
  }
  void dot(hpgl::Point2 at) override {
    live();
    onSheet(at);
    mixDouble(at.x);
    mixDouble(at.y);
    ++drawn_;
    mix(0x300u);
  }
  void newPage() override {
    live();
    require(drawn_ != drawnAtPage_, "a page with nothing drawn on it");
    drawnAtPage_ = drawn_;
    mix(0x400u);
  }
  void end() override {
    live();
    ended_ = true;
  }
  void warning(hpgl::InputPlace where, std::string_view message) override {
    live();
    const std::uint64_t offset = where.at;
    require(where.unit == hpgl::InputPlace::Unit::BYTE, "a warning at a line, not a byte offset");
    require(offset <= inputSize_, "warning at offset %llu of an input of %zu bytes",
            static_cast<unsigned long long>(offset), inputSize_);
    require(!message.empty(), "a warning without a message at offset %llu",
            static_cast<unsigned long long>(offset));
  }

  bool ended() const { return ended_; }
  std::uint64_t digest() const { return digest_; }

 private:
  void live() const { require(!ended_, "a sink call after end"); }
  void onSheet(hpgl::Point2 p) const {
    require(std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0.0 && p.y >= 0.0 &&
                p.x <= device_.width && p.y <= device_.height,
            "point %g,%g off the sheet of %g x %g", p.x, p.y, device_.width, device_.height);
  }
  void mix(std::uint64_t v) { digest_ = (digest_ ^ v) * 0x100000001B3ull; }
  void mixDouble(double d) {
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof d);
    __builtin_memcpy(&bits, &d, sizeof d);
    mix(bits);
  }

  hpgl::Device device_;
  std::size_t inputSize_;
  std::uint64_t drawn_ = 0;
  std::uint64_t drawnAtPage_ = 0;
  std::uint64_t digest_ = 0xCBF29CE484222325ull;
  bool ended_ = false;
};

// Reads `input` in pieces of `piece` bytes (0: whole) and returns what the sink saw.
std::uint64_t play(std::span<const std::uint8_t> input, std::size_t piece) {
  const hpgl::Device device;
  CheckingSink sink(device, input.size());
  hpgl::Reader reader(device, sink);
  if (piece == 0) {
    reader.feed(input);
  } else {
    for (std::size_t at = 0; at < input.size(); at += piece) {
      const std::size_t n = input.size() - at < piece ? input.size() - at : piece;
      reader.feed(input.subspan(at, n));
      require(reader.retainedBytes() <= kRetainedLimit, "the reader holds %zu bytes after %zu",
              reader.retainedBytes(), at + n);
    }
  }
  const hpgl::Summary& summary = reader.finish();
  require(sink.ended(), "finish without end");
  require(reader.bytesRead() == input.size(), "%llu of %zu bytes read",
          static_cast<unsigned long long>(reader.bytesRead()), input.size());
  (void)summary.heldHpgl();
  return sink.digest();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  const std::uint64_t whole = play(input, 0);
  // A piece size from the first byte, 1 to 64: cuts inside numbers, labels, escapes and PE.
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 64;
  const std::uint64_t pieces = play(input, piece);
  require(whole == pieces, "read in pieces of %zu bytes, the drawing differs from the whole",
          piece);
  return 0;
}
