#include "pcl_job.h"

#include <limits>
#include <string_view>

#include "number_text.h"

namespace pclview {
namespace {

constexpr std::uint8_t ESC = 0x1B;
// Rows wider than this are refused rather than allocated.
constexpr std::int64_t kMaxWidth = 1 << 24;

// One parameter of a parameterized command: ESC, group ('*' and a letter), value, letter.
struct Parameter {
  char group;       // 't', 'v', 'r', 'p', 'b'
  char letter;      // upper case
  bool terminates;  // the letter was upper case
  bool hasValue;
  bool fractional;
  std::int64_t value;     // beyond an int64: the largest of its sign
  std::string_view text;  // the sign and digits as the job has them
};

class JobReader {
 public:
  JobReader(const std::uint8_t* data, std::size_t size, std::vector<Page>& pages, JobError& error)
      : data_(data), size_(size), pages_(pages), error_(error) {}

  bool run() {
    while (at_ < size_) {
      if (data_[at_] != ESC)
        return fail(at_, "byte " + textnum::hex(data_[at_], 2) + " outside a command");
      if (!command()) return false;
    }
    if (inJob_) return fail(size_, "the job ends without its closing printer reset");
    return true;
  }

 private:
  bool fail(std::size_t offset, const std::string& message) {
    error_.offset = offset;
    error_.message = message;
    return false;
  }

  bool command() {
    const std::size_t start = at_;
    if (at_ + 1 >= size_) return fail(start, "truncated command");
    const std::uint8_t kind = data_[at_ + 1];
    if (kind == 'E') {
      at_ += 2;
      return reset(start);
    }
    if (kind != '*') return fail(start, "unknown command ESC " + textnum::hex(kind, 2));
    if (at_ + 2 >= size_) return fail(start, "truncated command");
    const std::uint8_t group = data_[at_ + 2];
    if (group < 0x60 || group > 0x7E)
      return fail(at_ + 2, "bad command group " + textnum::hex(group, 2));
    at_ += 3;
    for (;;) {
      Parameter p{static_cast<char>(group), 0, false, false, false, 0, {}};
      if (!readParameter(start, p)) return false;
      if (!apply(start, p)) return false;
      if (p.terminates) return true;
    }
  }

  // Value (sign, digits, optional fraction) and parameter letter.
  bool readParameter(std::size_t start, Parameter& p) {
    const std::size_t valueAt = at_;
    if (at_ < size_ && (data_[at_] == '+' || data_[at_] == '-')) ++at_;
    const std::size_t digitsAt = at_;
    while (at_ < size_ && data_[at_] >= '0' && data_[at_] <= '9') ++at_;
    p.hasValue = at_ > digitsAt;
    if (p.hasValue) {
      p.text = std::string_view(reinterpret_cast<const char*>(data_ + valueAt), at_ - valueAt);
      if (textnum::parseInteger(p.text, p.value) != textnum::Fault::none) {
        p.value = p.text[0] == '-' ? std::numeric_limits<std::int64_t>::min()
                                   : std::numeric_limits<std::int64_t>::max();
      }
    }
    if (at_ < size_ && data_[at_] == '.') {
      p.fractional = true;
      ++at_;
      while (at_ < size_ && data_[at_] >= '0' && data_[at_] <= '9') ++at_;
    }
    if (at_ >= size_) return fail(start, "truncated command");
    const std::uint8_t letter = data_[at_++];
    if (letter >= 0x60 && letter <= 0x7E) {
      p.letter = static_cast<char>(letter - 0x20);
    } else if (letter >= 0x40 && letter <= 0x5E) {
      p.letter = static_cast<char>(letter);
      p.terminates = true;
    } else {
      return fail(at_ - 1, "bad parameter character " + textnum::hex(letter, 2));
    }
    return true;
  }

  std::string name(const Parameter& p) const {
    std::string text = "ESC*";
    text += p.group;
    text += p.text;
    text += p.letter;
    return text;
  }

  bool reset(std::size_t start) {
    if (inRaster_) return fail(start, "printer reset inside raster graphics");
    if (!inJob_) {
      inJob_ = true;
      page_ = Page{};
      haveSetup_ = false;
      haveRaster_ = false;
      compression_ = 0;
      return true;
    }
    if (!haveRaster_) return fail(start, "a job without raster graphics");
    pages_.push_back(std::move(page_));
    inJob_ = false;
    return true;
  }

  bool apply(std::size_t start, const Parameter& p) {
    if (!inJob_) return fail(start, name(p) + " before the job's opening printer reset");
    if (p.fractional) return fail(start, name(p) + ": fractional values are not read");
    const bool data = (p.group == 'v' || p.group == 'b') && (p.letter == 'W' || p.letter == 'V');
    if (data && !p.terminates) return fail(start, name(p) + ": data in a combined command");
    switch (p.group) {
      case 't':
        if (p.letter == 'R') {
          page_.resolution = static_cast<int>(p.value);
          return true;
        }
        break;
      case 'v':
        if (p.letter == 'W') return configureImageData(start, p);
        break;
      case 'p':
        if (p.letter == 'X' || p.letter == 'Y') return true;
        break;
      case 'r':
        switch (p.letter) {
          case 'U':
            return simpleColor(start, p);
          case 'S':
            return rasterWidth(start, p);
          case 'T':
            return true;
          case 'A':
            return startRaster(start, p);
          case 'B':
          case 'C':
            return endRaster(start, p);
          default:
            break;
        }
        break;
      case 'b':
        if (p.letter == 'M') return compression(start, p);
        if (p.letter == 'V' || p.letter == 'W') return transfer(start, p);
        break;
      default:
        break;
    }
    return fail(start, "unknown command " + name(p));
  }

  bool notInRaster(std::size_t start, const Parameter& p) {
    if (inRaster_) return fail(start, name(p) + " inside raster graphics");
    return true;
  }

  bool configureImageData(std::size_t start, const Parameter& p) {
    if (!notInRaster(start, p)) return false;
    if (p.value != 6) return fail(start, name(p) + ": only the 6-byte form is read");
    if (size_ - at_ < 6) return fail(start, name(p) + ": its data end early");
    const std::uint8_t* d = data_ + at_;
    at_ += 6;
    if (d[0] != 0)
      return fail(start, "configure image data: colour space " + std::to_string(d[0]) +
                             " (only 0, device RGB, is read)");
    if (d[1] != 1)
      return fail(start, "configure image data: pixel encoding mode " + std::to_string(d[1]) +
                             " (only 1, indexed by pixel, is read)");
    if (d[2] != 1 && d[2] != 2 && d[2] != 4 && d[2] != 8) {
      return fail(start, "configure image data: " + std::to_string(d[2]) + " bits per index");
    }
    page_.setup = rasterjet::COLOR_MODE_INDEXED;
    page_.bitsPerIndex = d[2];
    haveSetup_ = true;
    return true;
  }

  bool simpleColor(std::size_t start, const Parameter& p) {
    if (!notInRaster(start, p)) return false;
    // The colour mode whose set-up command, as the driver writes it, this one is.
    const std::string command = "\x1B*r" + std::to_string(p.value) + "U";
    const rasterjet::ColorModeInfo* colors = rasterjet::colorModeOfSetup(
        reinterpret_cast<const std::uint8_t*>(command.data()), command.size());
    if (colors == nullptr) return fail(start, name(p) + ": only -3 (CMY) and -4 (KCMY) are read");
    page_.setup = colors->mode;
    haveSetup_ = true;
    return true;
  }

  bool rasterWidth(std::size_t start, const Parameter& p) {
    if (!notInRaster(start, p)) return false;
    if (p.value < 1 || p.value > kMaxWidth) return fail(start, name(p) + ": width out of range");
    page_.width = static_cast<std::int32_t>(p.value);
    return true;
  }

  bool compression(std::size_t start, const Parameter& p) {
    if (p.value != 0 && p.value != 1) {
      return fail(start, name(p) + ": only methods 0 (plain) and 1 (run-length) are read");
    }
    if (plane_ != 0) return fail(start, name(p) + " inside a row");
    compression_ = static_cast<int>(p.value);
    return true;
  }

  bool startRaster(std::size_t start, const Parameter& p) {
    if (!notInRaster(start, p)) return false;
    if (haveRaster_) return fail(start, "a second raster graphics block in one job");
    if (!haveSetup_) return fail(start, "raster graphics without a colour set-up");
    if (page_.width == 0) return fail(start, "raster graphics without a source raster width");
    const rasterjet::ColorModeInfo& colors = rasterjet::colorModeInfo(page_.setup);
    planes_ = colors.planes;
    // The indexed set-up says its bits per index; the planar ones have one bit a pixel.
    const std::int64_t bits =
        page_.setup == rasterjet::COLOR_MODE_INDEXED ? page_.bitsPerIndex : colors.bitsPerDot;
    rowBytes_ = static_cast<std::size_t>((page_.width * bits + 7) / 8);
    row_.assign(static_cast<std::size_t>(page_.width), 0);
    plane_ = 0;
    inRaster_ = true;
    haveRaster_ = true;
    return true;
  }

  bool endRaster(std::size_t start, const Parameter& p) {
    if (!inRaster_) return fail(start, name(p) + " outside raster graphics");
    if (plane_ != 0) return fail(start, "raster graphics end inside a row");
    inRaster_ = false;
    return true;
  }

  // Decodes `n` data bytes at at_ into planeRow_, which must come to exactly rowBytes_.
  bool decodePlane(std::size_t start, const Parameter& p, std::size_t n) {
    planeRow_.clear();
    const std::uint8_t* d = data_ + at_;
    if (compression_ == 0) {
      planeRow_.assign(d, d + n);
    } else {
      if (n % 2 != 0) return fail(start, name(p) + ": run-length data of odd length");
      for (std::size_t i = 0; i < n; i += 2) {
        if (planeRow_.size() + d[i] + 1u > rowBytes_) {
          return fail(start, name(p) + ": run-length data decode past the row's " +
                                 std::to_string(rowBytes_) + " bytes");
        }
        planeRow_.insert(planeRow_.end(), std::size_t{d[i]} + 1, d[i + 1]);
      }
    }
    if (planeRow_.size() != rowBytes_) {
      return fail(start, name(p) + ": row data of " + std::to_string(planeRow_.size()) +
                             " bytes where the raster width needs " + std::to_string(rowBytes_));
    }
    return true;
  }

  bool transfer(std::size_t start, const Parameter& p) {
    if (!inRaster_) return fail(start, name(p) + " outside raster graphics");
    if (p.value < 0) return fail(start, name(p) + ": negative data length");
    // Compared before it is narrowed, so that no length wraps to the bytes at hand.
    if (static_cast<std::uint64_t>(p.value) > size_ - at_) {
      return fail(start, name(p) + ": its data end early");
    }
    const auto n = static_cast<std::size_t>(p.value);
    const bool lastPlane = p.letter == 'W';
    if (!lastPlane && plane_ + 1 >= planes_) {
      return fail(start, name(p) + ": more planes in a row than the colour set-up has");
    }
    if (lastPlane && plane_ + 1 != planes_) {
      return fail(start, name(p) + ": the row ends after " + std::to_string(plane_ + 1) + " of " +
                             std::to_string(planes_) + " planes");
    }
    if (!decodePlane(start, p, n)) return false;
    at_ += n;
    mergePlane();
    if (compression_ == 1) rowCompressed_ = true;
    if (lastPlane) {
      page_.pixels.insert(page_.pixels.end(), row_.begin(), row_.end());
      ++page_.height;
      if (rowCompressed_) ++page_.compressedRows;
      row_.assign(row_.size(), 0);
      rowCompressed_ = false;
      plane_ = 0;
    } else {
      ++plane_;
    }
    return true;
  }

  // Adds the decoded plane row to the pixels of the current row.
  void mergePlane() {
    const std::int32_t w = page_.width;
    if (page_.setup == rasterjet::COLOR_MODE_INDEXED) {
      const int bits = page_.bitsPerIndex;
      const int perByte = 8 / bits;
      const unsigned mask = (1u << bits) - 1;
      for (std::int32_t x = 0; x < w; ++x) {
        const std::uint8_t byte = planeRow_[static_cast<std::size_t>(x / perByte)];
        const int shift = 8 - bits * (x % perByte + 1);
        row_[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((byte >> shift) & mask);
      }
      return;
    }
    // The transfers of a row come in the colour mode's send order (KCMY: black first).
    const int bit = rasterjet::colorModeInfo(page_.setup).sendOrder[plane_];
    for (std::int32_t x = 0; x < w; ++x) {
      const std::uint8_t byte = planeRow_[static_cast<std::size_t>(x / 8)];
      if ((byte >> (7 - x % 8)) & 1) row_[static_cast<std::size_t>(x)] |= std::uint8_t(1u << bit);
    }
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::vector<Page>& pages_;
  JobError& error_;
  std::size_t at_ = 0;
  bool inJob_ = false;
  bool inRaster_ = false;
  bool haveSetup_ = false;
  bool haveRaster_ = false;
  int compression_ = 0;
  int planes_ = 0;
  int plane_ = 0;
  bool rowCompressed_ = false;
  std::size_t rowBytes_ = 0;
  Page page_;
  std::vector<std::uint8_t> row_;       // the pixels of the row being received
  std::vector<std::uint8_t> planeRow_;  // one decoded plane row
};

}  // namespace

bool readJobs(const std::uint8_t* data, std::size_t size, std::vector<Page>& pages,
              JobError& error) {
  return JobReader(data, size, pages, error).run();
}

Rgb pixelColor(ColorMode setup, std::uint8_t pixel) {
  auto on = [](unsigned bit) { return static_cast<std::uint8_t>(bit ? 255 : 0); };
  switch (setup) {
    case rasterjet::COLOR_MODE_INDEXED:
      return {on(pixel & 1), on(pixel & 2), on(pixel & 4)};
    case rasterjet::COLOR_MODE_KCMY:
      if (pixel & 8) return {0, 0, 0};
      [[fallthrough]];
    case rasterjet::COLOR_MODE_CMY:
      return {on(!(pixel & 1)), on(!(pixel & 2)), on(!(pixel & 4))};
  }
  return {0, 0, 0};
}

const char* setupName(ColorMode setup) {
  return rasterjet::colorModeInfo(setup).name;
}

}  // namespace pclview
