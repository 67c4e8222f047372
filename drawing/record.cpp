#include "record.h"

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace drawing {

namespace {

// The calls as stored: a code byte, then the arguments.
enum Code : std::uint8_t {
  SELECT_PEN = 1,      // zigzag varint pen
  PEN_WIDTH = 2,       // double
  POLYLINE_WHOLE = 3,  // varint count; first point zigzag varints, then zigzag deltas
  POLYLINE = 4,        // varint count; doubles x, y of each point
  DOT = 5,             // doubles x, y
  NEW_PAGE = 6,
  END = 7,
  WARNING = 8,  // unit byte, varint at, varint length, the message
};

// A block in the temporary file: its length (4 bytes, little-endian), then whole calls.
constexpr std::size_t kBlockHeader = 4;
// `between` runs after this many calls at most.
constexpr std::uint64_t kCallsBetween = 4096;

std::uint64_t zigzag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t unzigzag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// `v` is a whole number of 32 bits (and not -0), in `out`.
bool whole32(double v, std::int32_t& out) {
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) return false;
  out = static_cast<std::int32_t>(v);
  return static_cast<double>(out) == v && (out != 0 || !std::signbit(v));
}

// Reads the stored arguments; every read checks the end of the bytes.
class Decoder {
 public:
  explicit Decoder(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool atEnd() const { return at_ >= bytes_.size(); }
  std::size_t at() const { return at_; }
  bool byte(std::uint8_t& b) {
    if (at_ >= bytes_.size()) return false;
    b = bytes_[at_++];
    return true;
  }
  bool varint(std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = 0;
      if (!byte(b)) return false;
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }
  bool number(double& v) {
    if (bytes_.size() - at_ < sizeof v) return false;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof bits; ++i) {
      bits |= static_cast<std::uint64_t>(bytes_[at_ + i]) << (8 * i);
    }
    at_ += sizeof bits;
    v = std::bit_cast<double>(bits);
    return true;
  }
  // A varint with ten bytes at least left to read.
  std::uint64_t unchecked() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 70; shift += 7) {
      const std::uint8_t b = bytes_[at_++];
      v |= static_cast<std::uint64_t>(b & 0x7F) << (shift < 64 ? shift : 63);
      if ((b & 0x80) == 0) break;
    }
    return v;
  }
  // The deltas of a path of whole numbers, into `points` (sized to the count).
  bool wholePoints(std::vector<Point2>& points) {
    std::int64_t x = 0;
    std::int64_t y = 0;
    for (Point2& p : points) {
      std::uint64_t dx = 0;
      std::uint64_t dy = 0;
      // With room for two varints of any length left, they are read without a check of every
      // byte.
      if (bytes_.size() - at_ >= 20) {
        dx = unchecked();
        dy = unchecked();
      } else if (!varint(dx) || !varint(dy)) {
        return false;
      }
      x += unzigzag(dx);
      y += unzigzag(dy);
      p = {static_cast<double>(x), static_cast<double>(y)};
    }
    return true;
  }
  bool text(std::size_t length, std::string_view& s) {
    if (bytes_.size() - at_ < length) return false;
    s = std::string_view(reinterpret_cast<const char*>(bytes_.data() + at_), length);
    at_ += length;
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// A name for the temporary file that no other Record of this or another process uses.
std::string temporaryName() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return "orv-drawing-" + std::to_string(random()) + "-" + std::to_string(now & 0xFFFFFF) + "-" +
         std::to_string(counter++) + ".tmp";
}

}  // namespace

Record::Record(std::size_t memoryBound, std::filesystem::path folder)
    : memoryBound_(memoryBound), folder_(std::move(folder)) {}

Record::~Record() {
  clear();
}

void Record::clear() {
  buffer_.clear();
  buffer_.shrink_to_fit();
  used_ = 0;
  calls_ = 0;
  spilled_ = 0;
  failure_.clear();
  if (file_.is_open()) file_.close();
  if (!path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(path_), ignored);
    path_.clear();
  }
}

std::uint8_t* Record::room(std::size_t n) {
  if (buffer_.size() - used_ < n) buffer_.resize(std::max(buffer_.size() * 2, used_ + n));
  return buffer_.data() + used_;
}

void Record::putVarint(std::uint64_t v) {
  std::uint8_t* at = room(10);
  std::uint8_t* const start = at;
  while (v >= 0x80) {
    *at++ = static_cast<std::uint8_t>(v | 0x80);
    v >>= 7;
  }
  *at++ = static_cast<std::uint8_t>(v);
  used_ += static_cast<std::size_t>(at - start);
}

void Record::putDouble(double v) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  std::uint8_t* at = room(sizeof bits);
  for (std::size_t i = 0; i < sizeof bits; ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  used_ += sizeof bits;
}

void Record::finishCall() {
  ++calls_;
  if (used_ >= memoryBound_) spill();
}

void Record::spill() {
  if (!complete()) return;
  if (!file_.is_open()) {
    std::error_code error;
    const std::filesystem::path dir =
        folder_.empty() ? std::filesystem::temp_directory_path(error) : folder_;
    if (error) {
      failure_ = "no temporary directory: " + error.message();
      used_ = 0;
      return;
    }
    const std::filesystem::path file = dir / temporaryName();
    path_ = file.string();
    file_.open(file, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    if (!file_) {
      failure_ = "cannot make the temporary file " + path_;
      used_ = 0;
      return;
    }
  }
  const std::uint32_t length = static_cast<std::uint32_t>(used_);
  char header[kBlockHeader];
  for (std::size_t i = 0; i < kBlockHeader; ++i) header[i] = static_cast<char>(length >> (8 * i));
  file_.write(header, kBlockHeader);
  file_.write(reinterpret_cast<const char*>(buffer_.data()), static_cast<std::streamsize>(used_));
  if (!file_) {
    failure_ = "cannot write the temporary file " + path_;
  } else {
    spilled_ += used_;
  }
  used_ = 0;
}

void Record::selectPen(int pen) {
  if (!complete()) return;
  putByte(SELECT_PEN);
  putVarint(zigzag(pen));
  finishCall();
}

void Record::penWidth(double width) {
  if (!complete()) return;
  putByte(PEN_WIDTH);
  putDouble(width);
  finishCall();
}

namespace {

// Writes `v` at `at` as a varint; returns the end.
std::uint8_t* varintAt(std::uint8_t* at, std::uint64_t v) {
  while (v >= 0x80) {
    *at++ = static_cast<std::uint8_t>(v | 0x80);
    v >>= 7;
  }
  *at++ = static_cast<std::uint8_t>(v);
  return at;
}

}  // namespace

void Record::polyline(std::span<const Point2> points) {
  if (!complete()) return;
  // At most: the code, the count, and 2 x 10 bytes (a varint) or 2 x 8 (a double) a point.
  std::uint8_t* const start = room(1 + 10 + points.size() * 20);
  std::uint8_t* at = start;
  *at++ = POLYLINE_WHOLE;
  at = varintAt(at, points.size());
  // Whole numbers of 32 bits as deltas, while every point has them; else the doubles.
  bool allWhole = true;
  std::int64_t x = 0;
  std::int64_t y = 0;
  for (const Point2& p : points) {
    std::int32_t px = 0;
    std::int32_t py = 0;
    if (!whole32(p.x, px) || !whole32(p.y, py)) {
      allWhole = false;
      break;
    }
    at = varintAt(at, zigzag(px - x));
    at = varintAt(at, zigzag(py - y));
    x = px;
    y = py;
  }
  if (!allWhole) {
    at = start;
    *at++ = POLYLINE;
    at = varintAt(at, points.size());
    for (const Point2& p : points) {
      const std::uint64_t bits[2] = {std::bit_cast<std::uint64_t>(p.x),
                                     std::bit_cast<std::uint64_t>(p.y)};
      for (std::uint64_t b : bits) {
        for (std::size_t i = 0; i < sizeof b; ++i) *at++ = static_cast<std::uint8_t>(b >> (8 * i));
      }
    }
  }
  used_ += static_cast<std::size_t>(at - start);
  finishCall();
}

void Record::dot(Point2 at) {
  if (!complete()) return;
  putByte(DOT);
  putDouble(at.x);
  putDouble(at.y);
  finishCall();
}

void Record::newPage() {
  if (!complete()) return;
  putByte(NEW_PAGE);
  finishCall();
}

void Record::end() {
  if (!complete()) return;
  putByte(END);
  finishCall();
}

void Record::warning(InputPlace where, std::string_view message) {
  if (!complete()) return;
  putByte(WARNING);
  putByte(where.unit == InputPlace::Unit::LINE ? 1 : 0);
  putVarint(where.at);
  putVarint(message.size());
  std::memcpy(room(message.size()), message.data(), message.size());
  used_ += message.size();
  finishCall();
}

bool Record::play(std::span<const std::uint8_t> bytes, Sink& sink,
                  const std::function<bool(std::uint64_t)>& between, std::uint64_t base,
                  bool& stopped) {
  Decoder in(bytes);
  std::uint64_t sinceBetween = 0;
  while (!in.atEnd()) {
    std::uint8_t code = 0;
    in.byte(code);
    switch (code) {
      case SELECT_PEN: {
        std::uint64_t v = 0;
        if (!in.varint(v)) return false;
        sink.selectPen(static_cast<int>(unzigzag(v)));
        break;
      }
      case PEN_WIDTH: {
        double w = 0.0;
        if (!in.number(w)) return false;
        sink.penWidth(w);
        break;
      }
      case POLYLINE_WHOLE:
      case POLYLINE: {
        std::uint64_t count = 0;
        if (!in.varint(count) || count > bytes.size()) return false;
        points_.resize(static_cast<std::size_t>(count));
        if (code == POLYLINE_WHOLE) {
          if (!in.wholePoints(points_)) return false;
        } else {
          for (Point2& p : points_) {
            if (!in.number(p.x) || !in.number(p.y)) return false;
          }
        }
        sink.polyline(points_);
        break;
      }
      case DOT: {
        Point2 p;
        if (!in.number(p.x) || !in.number(p.y)) return false;
        sink.dot(p);
        break;
      }
      case NEW_PAGE:
        sink.newPage();
        break;
      case END:
        sink.end();
        break;
      case WARNING: {
        std::uint8_t unit = 0;
        std::uint64_t at = 0;
        std::uint64_t length = 0;
        std::string_view message;
        if (!in.byte(unit) || !in.varint(at) || !in.varint(length) || length > bytes.size() ||
            !in.text(static_cast<std::size_t>(length), message)) {
          return false;
        }
        sink.warning(unit == 1 ? InputPlace::line(at) : InputPlace::byte(at), message);
        break;
      }
      default:
        return false;
    }
    if (between && ++sinceBetween >= kCallsBetween) {
      sinceBetween = 0;
      if (!between(base + in.at())) {
        stopped = true;
        return false;
      }
    }
  }
  return true;
}

bool Record::replay(Sink& sink, const std::function<bool(std::uint64_t)>& between,
                    std::string& error) {
  if (!complete()) {
    error = "the drawing was not recorded whole: " + failure_;
    return false;
  }
  bool stopped = false;
  std::uint64_t played = 0;
  if (spilled_ > 0) {
    file_.flush();
    file_.seekg(0);
    std::vector<std::uint8_t> block;
    while (played < spilled_) {
      char header[kBlockHeader];
      if (!file_.read(header, kBlockHeader)) break;
      std::uint32_t length = 0;
      for (std::size_t i = 0; i < kBlockHeader; ++i) {
        length |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(header[i])) << (8 * i);
      }
      if (length > spilled_ - played) break;
      block.resize(length);
      if (!file_.read(reinterpret_cast<char*>(block.data()), length)) break;
      if (!play(block, sink, between, played, stopped)) {
        if (stopped) return false;
        break;
      }
      played += length;
      if (between && !between(played)) return false;
    }
    file_.clear();
    file_.seekp(0, std::ios::end);
    if (played < spilled_) {
      error = "cannot read back the temporary file " + path_;
      return false;
    }
  }
  if (!play(std::span<const std::uint8_t>(buffer_.data(), used_), sink, between, played, stopped)) {
    if (!stopped) error = "the drawing's record is damaged";
    return false;
  }
  return !between || between(size());
}

}  // namespace drawing
