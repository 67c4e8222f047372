/*
 * Reads PCL raster jobs as a state machine over a ByteReader and passes each finished row to a
 * RowSink, so pixels are stored only if the sink stores them. run() takes one command after
 * another, command() splits it into parameters, and apply() sends each to a handler that checks
 * the state flags before it changes the page. The order enforced is opening reset, colour set-up
 * and width, start of raster, transfers, end of raster, closing reset. Row data go through
 * decodePlane() into planeRow_ and through mergePlane() into row_. A failure fills the JobError
 * and ends the job; readJobs() repeats this until the input ends.
 */
#include "pcl_job.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "number_text.h"

namespace pclview {
namespace {

constexpr std::uint8_t ESC = 0x1B;

// One parameter of a parameterized command: ESC, group ('*' and a letter), value, letter.
struct Parameter {
  char group;       // 't', 'v', 'r', 'p', 'b'
  char letter;      // upper case
  bool terminates;  // the letter was upper case
  bool hasValue;
  // Set by the decimal point alone, whether or not digits follow; apply() then refuses the
  // parameter.
  bool fractional;
  std::int64_t value;  // beyond an int64: the largest of its sign
  std::string text;    // the sign and digits as the job has them (the first 24 of a longer run)
};

// Reads one job from the reader's offset. Every check is made before the bytes it concerns are
// taken, and a row's data are decoded straight from the reader, so the memory is one row.
class JobReader {
 public:
  JobReader(viewers::ByteReader& in, const ReadLimits& limits, Page& page, RowSink* rows,
            JobError& error)
      : in_(in), limits_(limits), page_(page), rows_(rows), error_(error) {}

  // Returns END only when no byte is left before the job starts. After PAGE the reader stands just
  // behind the closing reset, so the next call begins with the next job. The caller's page is
  // cleared in either case.
  JobResult run() {
    page_ = Page{};
    if (in_.atEnd()) return JobResult::END;
    while (!done_) {
      std::uint8_t b = 0;
      if (!in_.peek(b)) {
        fail(in_.offset(),
             inJob_ ? "the job ends without its closing printer reset" : "truncated command");
        return JobResult::ERROR;
      }
      if (b != ESC) {
        fail(in_.offset(), "byte " + textnum::hex(b, 2) + " outside a command");
        return JobResult::ERROR;
      }
      if (!command()) return JobResult::ERROR;
    }
    return JobResult::PAGE;
  }

 private:
  // Returns false so that a handler can report and leave in one statement.
  bool fail(std::uint64_t offset, const std::string& message) {
    error_.offset = offset;
    error_.message = message;
    return false;
  }

  bool command() {
    // The offset of the ESC byte, which most messages report, even when the fault lies further on
    // in the command.
    const std::uint64_t start = in_.offset();
    std::uint8_t escape = 0;
    std::uint8_t kind = 0;
    in_.next(escape);
    if (!in_.next(kind)) return fail(start, "truncated command");
    if (kind == 'E') return reset(start);
    if (kind != '*') return fail(start, "unknown command ESC " + textnum::hex(kind, 2));
    std::uint8_t group = 0;
    if (!in_.next(group)) return fail(start, "truncated command");
    // The group character follows ESC and '*', hence the offset start + 2 in the message.
    if (group < 0x60 || group > 0x7E)
      return fail(start + 2, "bad command group " + textnum::hex(group, 2));
    // A lower-case letter continues the command with another parameter of the same group:
    // ESC*r100s200T is S with 100, then T with 200. Each parameter is applied before the next is
    // read, because a data command takes its bytes from right behind its letter.
    for (;;) {
      Parameter p{static_cast<char>(group), 0, false, false, false, 0, {}};
      if (!readParameter(start, p)) return false;
      if (!apply(start, p)) return false;
      if (p.terminates) return true;
    }
  }

  // Value (sign, digits, optional fraction) and parameter letter.
  bool readParameter(std::uint64_t start, Parameter& p) {
    // Only the first digits are kept: a value that long is out of every range anyway, and the
    // memory stays bounded whatever the job holds.
    constexpr std::size_t kKeptDigits = 24;
    std::uint8_t b = 0;
    std::string sign;
    // Characters are peeked at and skipped only if they belong to the value, so the parameter
    // letter is still there for the last step. Without digits the value stays 0.
    if (in_.peek(b) && (b == '+' || b == '-')) {
      sign = static_cast<char>(b);
      in_.skip(1);
    }
    std::string digits;
    bool cut = false;
    // Digits beyond the kept ones are still consumed, or they would be taken for the parameter
    // letter.
    while (in_.peek(b) && b >= '0' && b <= '9') {
      if (digits.size() < kKeptDigits) {
        digits += static_cast<char>(b);
      } else {
        cut = true;
      }
      in_.skip(1);
    }
    p.hasValue = !digits.empty();
    if (p.hasValue) {
      p.text = sign + digits + (cut ? "..." : "");
      // A value that does not fit becomes the extreme of its sign, so the range checks of the
      // handlers refuse it without a case of their own: a width of 30 digits is simply too wide.
      if (cut || textnum::parseInteger(sign + digits, p.value) != textnum::Fault::none) {
        p.value = sign == "-" ? std::numeric_limits<std::int64_t>::min()
                              : std::numeric_limits<std::int64_t>::max();
      }
    }
    if (in_.peek(b) && b == '.') {
      p.fractional = true;
      in_.skip(1);
      while (in_.peek(b) && b >= '0' && b <= '9') in_.skip(1);
    }
    std::uint8_t letter = 0;
    if (!in_.next(letter)) return fail(start, "truncated command");
    if (letter >= 0x60 && letter <= 0x7E) {
      // Lower case is folded to upper, 't' (0x74) to 'T' (0x54), so the handlers compare one form
      // only.
      p.letter = static_cast<char>(letter - 0x20);
    } else if (letter >= 0x40 && letter <= 0x5E) {
      p.letter = static_cast<char>(letter);
      p.terminates = true;
    } else {
      // next() has already moved past the character, so its offset is one back.
      return fail(in_.offset() - 1, "bad parameter character " + textnum::hex(letter, 2));
    }
    return true;
  }

  // The parameter as messages show it, with the letter in upper case even inside a combined
  // command, such as ESC*r100S.
  std::string name(const Parameter& p) const {
    std::string text = "ESC*";
    text += p.group;
    text += p.text;
    text += p.letter;
    return text;
  }

  // The same command opens and closes a job. The first one sets inJob_; the second ends run()'s
  // loop and is accepted only after a raster block that has been closed.
  bool reset(std::uint64_t start) {
    if (inRaster_) return fail(start, "printer reset inside raster graphics");
    if (!inJob_) {
      inJob_ = true;
      return true;
    }
    if (!haveRaster_) return fail(start, "a job without raster graphics");
    done_ = true;
    return true;
  }

  // Makes the checks common to all parameters, then dispatches by group and letter. A handler
  // returns from the switch itself, so whatever breaks out of it is an unknown command.
  bool apply(std::uint64_t start, const Parameter& p) {
    if (!inJob_) return fail(start, name(p) + " before the job's opening printer reset");
    if (p.fractional) return fail(start, name(p) + ": fractional values are not read");
    const bool data = (p.group == 'v' || p.group == 'b') && (p.letter == 'W' || p.letter == 'V');
    // Data bytes start right behind the letter, so that letter has to be the command's last.
    if (data && !p.terminates) return fail(start, name(p) + ": data in a combined command");
    switch (p.group) {
      case 't':
        if (p.letter == 'R') {
          if (!setupOpen(start, p)) return false;
          if (p.value < 0 || p.value > 65535) return fail(start, name(p) + ": no resolution");
          page_.resolution = static_cast<int>(p.value);
          return true;
        }
        break;
      case 'v':
        if (p.letter == 'W') return configureImageData(start, p);
        break;
      case 'p':
        // Accepted with any value and without effect on the page.
        if (p.letter == 'X' || p.letter == 'Y') return true;
        break;
      case 'r':
        switch (p.letter) {
          case 'U':
            return simpleColor(start, p);
          case 'S':
            return rasterWidth(start, p);
          case 'T':
            return rasterHeight(start, p);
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

  bool notInRaster(std::uint64_t start, const Parameter& p) {
    if (inRaster_) return fail(start, name(p) + " inside raster graphics");
    return true;
  }

  // The page's set-up (resolution, colour set-up, raster width and height) holds for the job's
  // one raster graphics block: it comes before the block, never inside or after it, where it
  // would no longer describe the rows received (a raster width after them made a page whose
  // pixels did not fill width x height).
  bool setupOpen(std::uint64_t start, const Parameter& p) {
    if (!notInRaster(start, p)) return false;
    if (haveRaster_) return fail(start, name(p) + " after the job's raster graphics");
    return true;
  }

  bool configureImageData(std::uint64_t start, const Parameter& p) {
    if (!setupOpen(start, p)) return false;
    // The value is the number of data bytes that follow the command.
    if (p.value != 6) return fail(start, name(p) + ": only the 6-byte form is read");
    std::uint8_t d[6];
    if (!in_.read(d, sizeof d)) return fail(start, name(p) + ": its data end early");
    if (d[0] != 0)
      return fail(start, "configure image data: colour space " + std::to_string(d[0]) +
                             " (only 0, device RGB, is read)");
    if (d[1] != 1)
      return fail(start, "configure image data: pixel encoding mode " + std::to_string(d[1]) +
                             " (only 1, indexed by pixel, is read)");
    // These sizes divide a byte evenly, so no index crosses a byte boundary, which mergePlane()
    // relies on.
    if (d[2] != 1 && d[2] != 2 && d[2] != 4 && d[2] != 8) {
      return fail(start, "configure image data: " + std::to_string(d[2]) + " bits per index");
    }
    page_.setup = rasterjet::COLOR_MODE_INDEXED;
    page_.bitsPerIndex = d[2];
    haveSetup_ = true;
    return true;
  }

  bool simpleColor(std::uint64_t start, const Parameter& p) {
    if (!setupOpen(start, p)) return false;
    // The colour mode whose set-up command, as the driver writes it, this one is.
    const std::string command = "\x1B*r" + std::to_string(p.value) + "U";
    // The value is put back into command form and looked up, so the set-ups accepted here are
    // those of the rasterjet table: -3 is looked up as ESC*r-3U.
    const rasterjet::ColorModeInfo* colors = rasterjet::colorModeOfSetup(
        reinterpret_cast<const std::uint8_t*>(command.data()), command.size());
    if (colors == nullptr) return fail(start, name(p) + ": only -3 (CMY) and -4 (KCMY) are read");
    page_.setup = colors->mode;
    haveSetup_ = true;
    return true;
  }

  std::string limitText() const {
    return "the limit of " + std::to_string(limits_.maxPixels) + " pixels a page (--max-pixels)";
  }

  // width x height within the limit.
  bool pageFits(std::int64_t width, std::int64_t height) const {
    // Callers rule out negative numbers first, as the cast would turn -1 into a value near 2^64.
    // The product is formed in 64 bits because two 32-bit sizes can exceed 32.
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <=
           limits_.maxPixels;
  }

  bool rasterWidth(std::uint64_t start, const Parameter& p) {
    if (!setupOpen(start, p)) return false;
    if (p.value < 1) return fail(start, name(p) + ": width out of range");
    if (p.value > ReadLimits::kMaxWidth) {
      return fail(start, name(p) + ": a row of " + std::to_string(p.value) +
                             " pixels is wider than the " + std::to_string(ReadLimits::kMaxWidth) +
                             " that are read");
    }
    // Width and height may come in either order. Whichever is not known yet counts as 1, so the
    // first is checked alone and the second against the full product.
    if (!pageFits(p.value, std::max<std::int64_t>(1, page_.declaredHeight))) {
      return fail(start, name(p) + ": the page is larger than " + limitText());
    }
    page_.width = static_cast<std::int32_t>(p.value);
    return true;
  }

  bool rasterHeight(std::uint64_t start, const Parameter& p) {
    if (!setupOpen(start, p)) return false;
    // A height of 0 is accepted; the bound keeps the cast to 32 bits below exact.
    if (p.value < 0 || p.value > INT32_MAX) return fail(start, name(p) + ": height out of range");
    if (!pageFits(std::max<std::int64_t>(1, page_.width), p.value)) {
      return fail(start, name(p) + ": the page is larger than " + limitText());
    }
    page_.declaredHeight = static_cast<std::int32_t>(p.value);
    return true;
  }

  // Allowed before the raster block as well as between rows, and in force until the next such
  // command. Within a row it is refused, so all planes of a row use one method.
  bool compression(std::uint64_t start, const Parameter& p) {
    if (p.value != 0 && p.value != 1) {
      return fail(start, name(p) + ": only methods 0 (plain) and 1 (run-length) are read");
    }
    if (plane_ != 0) return fail(start, name(p) + " inside a row");
    compression_ = static_cast<int>(p.value);
    return true;
  }

  // Fixes the row layout for the whole block. The set-up handlers refuse any change from here on,
  // so planes_, rowBytes_ and the buffers stay in step with the page.
  bool startRaster(std::uint64_t start, const Parameter& p) {
    if (!notInRaster(start, p)) return false;
    if (haveRaster_) return fail(start, "a second raster graphics block in one job");
    if (!haveSetup_) return fail(start, "raster graphics without a colour set-up");
    if (page_.width == 0) return fail(start, "raster graphics without a source raster width");
    const rasterjet::ColorModeInfo& colors = rasterjet::colorModeInfo(page_.setup);
    planes_ = colors.planes;
    // The indexed set-up says its bits per index; the planar ones have one bit a pixel.
    const std::int64_t bits =
        page_.setup == rasterjet::COLOR_MODE_INDEXED ? page_.bitsPerIndex : colors.bitsPerDot;
    // Rounds up to whole bytes: 10 pixels of 1 bit take 17 / 8 = 2 bytes, and 10 of 4 bits take 47
    // / 8 = 5.
    rowBytes_ = static_cast<std::size_t>((page_.width * bits + 7) / 8);
    planeRow_.assign(rowBytes_, 0);
    // Pixels are assembled only for a sink; without one the rows are just checked and counted.
    if (rows_ != nullptr) row_.assign(static_cast<std::size_t>(page_.width), 0);
    plane_ = 0;
    inRaster_ = true;
    haveRaster_ = true;
    return true;
  }

  bool endRaster(std::uint64_t start, const Parameter& p) {
    if (!inRaster_) return fail(start, name(p) + " outside raster graphics");
    // plane_ is above 0 after a V transfer whose row has not yet been closed by a W.
    if (plane_ != 0) return fail(start, "raster graphics end inside a row");
    inRaster_ = false;
    return true;
  }

  // Decodes the `n` data bytes at the reader's offset into planeRow_, which they must fill
  // exactly.
  bool decodePlane(std::uint64_t start, const Parameter& p, std::size_t n) {
    std::size_t filled = 0;
    if (compression_ == 0) {
      // Plain data have to match the row exactly, which also keeps the read below inside
      // planeRow_.
      if (n != rowBytes_) {
        return fail(start, name(p) + ": row data of " + std::to_string(n) +
                               " bytes where the raster width needs " + std::to_string(rowBytes_));
      }
      in_.read(planeRow_.data(), n);
      return true;
    }
    // Run-length data are pairs of a count and a byte, so an odd length would leave half a pair.
    if (n % 2 != 0) return fail(start, name(p) + ": run-length data of odd length");
    for (std::size_t i = 0; i < n; i += 2) {
      std::uint8_t pair[2];
      in_.read(pair, 2);
      // The count byte is one less than the run: the pair 3, 0xFF gives four bytes of 0xFF, and
      // 255 gives a run of 256.
      const std::size_t count = std::size_t{pair[0]} + 1;
      // Checked before the fill, so that a run never writes past the end of planeRow_.
      if (filled + count > rowBytes_) {
        return fail(start, name(p) + ": run-length data decode past the row's " +
                               std::to_string(rowBytes_) + " bytes");
      }
      std::fill_n(planeRow_.begin() + static_cast<std::ptrdiff_t>(filled), count, pair[1]);
      filled += count;
    }
    // A short row is refused, since the rest of planeRow_ would still hold the previous plane's
    // bytes.
    if (filled != rowBytes_) {
      return fail(start, name(p) + ": row data of " + std::to_string(filled) +
                             " bytes where the raster width needs " + std::to_string(rowBytes_));
    }
    return true;
  }

  // Takes one plane of a row. V leaves the row open for the next plane and W closes it, so with
  // four planes a row is V, V, V, W.
  bool transfer(std::uint64_t start, const Parameter& p) {
    if (!inRaster_) return fail(start, name(p) + " outside raster graphics");
    if (p.value < 0) return fail(start, name(p) + ": negative data length");
    // Compared as a 64-bit number before the conversion to size_t and before any data byte is
    // taken.
    if (in_.remaining() < static_cast<std::uint64_t>(p.value)) {
      return fail(start, name(p) + ": its data end early");
    }
    const auto n = static_cast<std::size_t>(p.value);
    const bool lastPlane = p.letter == 'W';
    // With four planes, V is accepted while plane_ is 0 to 2 and W only when it is 3.
    if (!lastPlane && plane_ + 1 >= planes_) {
      return fail(start, name(p) + ": more planes in a row than the colour set-up has");
    }
    if (lastPlane && plane_ + 1 != planes_) {
      return fail(start, name(p) + ": the row ends after " + std::to_string(plane_ + 1) + " of " +
                             std::to_string(planes_) + " planes");
    }
    // Checked once a row, at its first plane. Rows are counted as they arrive, so the limit also
    // holds for a job that declares no height or too small a one.
    if (plane_ == 0 && !pageFits(page_.width, std::int64_t{page_.height} + 1)) {
      return fail(start, "row " + std::to_string(page_.height + 1) +
                             " makes the page larger than " + limitText());
    }
    if (!decodePlane(start, p, n)) return false;
    if (rows_ != nullptr) mergePlane();
    // Remembered across the planes, so a row counts once in compressedRows however many of them
    // were run-length coded.
    if (compression_ == 1) rowCompressed_ = true;
    if (lastPlane) {
      if (rows_ != nullptr) {
        // The height is raised only after this call, so the sink sees page_.height as the row's
        // index from 0. The pointer is to row_, which is cleared next, so a sink has to copy what
        // it wants to keep.
        rows_->row(page_, row_.data());
        // The planes are joined by OR, so bits left from this row would show up in the next one.
        row_.assign(row_.size(), 0);
      }
      ++page_.height;
      if (rowCompressed_) ++page_.compressedRows;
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
        // The first pixel sits in the highest bits. With 2 bits per index, x = 1 gives a shift of
        // 8 - 2 x 2 = 4, which picks bits 5 and 4.
        const int shift = 8 - bits * (x % perByte + 1);
        row_[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((byte >> shift) & mask);
      }
      return;
    }
    // The transfers of a row come in the colour mode's send order (KCMY: black first).
    const int bit = rasterjet::colorModeInfo(page_.setup).sendOrder[plane_];
    for (std::int32_t x = 0; x < w; ++x) {
      const std::uint8_t byte = planeRow_[static_cast<std::size_t>(x / 8)];
      // Sets only this plane's bit and leaves those of earlier planes. Pixel 10 is bit 5 of byte
      // 1.
      if ((byte >> (7 - x % 8)) & 1) row_[static_cast<std::size_t>(x)] |= std::uint8_t(1u << bit);
    }
  }

  // The references belong to the caller of readJob() and need to live only for that one call.
  viewers::ByteReader& in_;
  const ReadLimits& limits_;
  Page& page_;
  RowSink* rows_;
  JobError& error_;
  bool done_ = false;
  // inRaster_ holds only between the start and end commands, while haveRaster_ stays set
  // afterwards; that is how a second block or a late set-up is recognized.
  bool inJob_ = false;
  bool inRaster_ = false;
  bool haveSetup_ = false;
  bool haveRaster_ = false;
  int compression_ = 0;
  int planes_ = 0;
  // The index of the plane expected next; 0 means that no row is open.
  int plane_ = 0;
  bool rowCompressed_ = false;
  std::size_t rowBytes_ = 0;
  std::vector<std::uint8_t> row_;       // the pixels of the row being received
  std::vector<std::uint8_t> planeRow_;  // one decoded plane row
};

// Keeps every row in the page's pixels.
class PixelCollector : public RowSink {
 public:
  explicit PixelCollector(std::vector<std::uint8_t>& pixels) : pixels_(pixels) {}
  // Rows arrive from the top, so appending them yields width x height pixels in row order.
  void row(const Page& page, const std::uint8_t* pixels) override {
    pixels_.insert(pixels_.end(), pixels, pixels + page.width);
  }

 private:
  std::vector<std::uint8_t>& pixels_;
};

}  // namespace

// Each call builds a new JobReader, so no state, the compression method included, carries over
// from one job to the next. `rows` may be null when only the page's figures are wanted.
JobResult readJob(viewers::ByteReader& in, const ReadLimits& limits, Page& page, RowSink* rows,
                  JobError& error) {
  return JobReader(in, limits, page, rows, error).run();
}

// Appends to `pages`. If a job is bad, the pages before it stay in the list and its own is
// dropped. Empty input is a success that adds no page.
bool readJobs(const std::uint8_t* data, std::size_t size, std::vector<Page>& pages, JobError& error,
              const ReadLimits& limits) {
  viewers::ByteReader in(data, size);
  for (;;) {
    Page page;
    std::vector<std::uint8_t> pixels;
    PixelCollector collector(pixels);
    const JobResult result = readJob(in, limits, page, &collector, error);
    if (result == JobResult::END) return true;
    if (result == JobResult::ERROR) return false;
    // The pixels are gathered beside the page and moved in only once the job is complete.
    page.pixels = std::move(pixels);
    pages.push_back(std::move(page));
  }
}

// Indexed bits are light and planar bits are ink, so the same colour has opposite bits: index 1
// and the KCMY pixel 6 (magenta and yellow) both give 255, 0, 0. Black ink overrides the other
// inks; without it a KCMY pixel is read like a CMY one.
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
