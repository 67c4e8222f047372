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
// Whole numbers of this size at most are stored as whole numbers.
constexpr double kWholeLimit = 1e15;

std::uint64_t zigzag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t unzigzag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

bool whole(double v) {
  return std::fabs(v) <= kWholeLimit && std::trunc(v) == v && !(v == 0.0 && std::signbit(v));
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

Record::Record(std::size_t memoryBound) : memoryBound_(memoryBound) {}

Record::~Record() {
  clear();
}

void Record::clear() {
  buffer_.clear();
  buffer_.shrink_to_fit();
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

void Record::putVarint(std::uint64_t v) {
  while (v >= 0x80) {
    buffer_.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  buffer_.push_back(static_cast<std::uint8_t>(v));
}

void Record::putDouble(double v) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  for (std::size_t i = 0; i < sizeof bits; ++i) {
    buffer_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
}

void Record::finishCall() {
  ++calls_;
  if (buffer_.size() >= memoryBound_) spill();
}

void Record::spill() {
  if (!complete()) return;
  if (!file_.is_open()) {
    std::error_code error;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(error);
    if (error) {
      failure_ = "no temporary directory: " + error.message();
      buffer_.clear();
      return;
    }
    const std::filesystem::path file = dir / temporaryName();
    path_ = file.string();
    file_.open(file, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    if (!file_) {
      failure_ = "cannot make the temporary file " + path_;
      buffer_.clear();
      return;
    }
  }
  const std::uint32_t length = static_cast<std::uint32_t>(buffer_.size());
  char header[kBlockHeader];
  for (std::size_t i = 0; i < kBlockHeader; ++i) header[i] = static_cast<char>(length >> (8 * i));
  file_.write(header, kBlockHeader);
  file_.write(reinterpret_cast<const char*>(buffer_.data()),
              static_cast<std::streamsize>(buffer_.size()));
  if (!file_) {
    failure_ = "cannot write the temporary file " + path_;
  } else {
    spilled_ += buffer_.size();
  }
  buffer_.clear();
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

void Record::polyline(std::span<const Point2> points) {
  if (!complete()) return;
  bool allWhole = true;
  for (const Point2& p : points) {
    if (!whole(p.x) || !whole(p.y)) {
      allWhole = false;
      break;
    }
  }
  putByte(allWhole ? POLYLINE_WHOLE : POLYLINE);
  putVarint(points.size());
  if (allWhole) {
    std::int64_t x = 0;
    std::int64_t y = 0;
    for (const Point2& p : points) {
      const auto px = static_cast<std::int64_t>(p.x);
      const auto py = static_cast<std::int64_t>(p.y);
      putVarint(zigzag(px - x));
      putVarint(zigzag(py - y));
      x = px;
      y = py;
    }
  } else {
    for (const Point2& p : points) {
      putDouble(p.x);
      putDouble(p.y);
    }
  }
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
  buffer_.insert(buffer_.end(), message.begin(), message.end());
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
        std::int64_t x = 0;
        std::int64_t y = 0;
        for (Point2& p : points_) {
          if (code == POLYLINE) {
            if (!in.number(p.x) || !in.number(p.y)) return false;
            continue;
          }
          std::uint64_t dx = 0;
          std::uint64_t dy = 0;
          if (!in.varint(dx) || !in.varint(dy)) return false;
          x += unzigzag(dx);
          y += unzigzag(dy);
          p = {static_cast<double>(x), static_cast<double>(y)};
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
  if (!play(buffer_, sink, between, played, stopped)) {
    if (!stopped) error = "the drawing's record is damaged";
    return false;
  }
  return !between || between(size());
}

}  // namespace drawing
