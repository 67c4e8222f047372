/*
 * Builds small grids of ink bits from three sources and compares them as masks. shrinkPage(),
 * drawSegments() and readNetpbm() each start from blank(), whose zeros mean paper, and put ink
 * only where the source has some. The first two divide positions by a factor and size the grid
 * with shrunk(), so both place a block in the same way. widen() and inkCoveredBy() then work on
 * finished pictures: widening one mask before the comparison allows for lines that lie a few
 * pixels apart. No state is shared between calls.
 */
#include "ink_image.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace inkimage {

namespace {

// Rounds up, so that a partial block at the right or bottom edge still gets a pixel: 401 by 4
// gives 404 / 4 = 101, while 400 gives 403 / 4 = 100. The factor must be at least 1, which the
// callers ensure by clamping it.
std::int32_t shrunk(std::int64_t size, std::int32_t factor) {
  return static_cast<std::int32_t>((size + factor - 1) / factor);
}

// A negative size becomes 0 before the product is formed, as converting it to size_t would ask for
// a huge buffer.
Picture blank(std::int32_t width, std::int32_t height) {
  Picture p;
  p.width = std::max(width, 0);
  p.height = std::max(height, 0);
  p.ink.assign(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height), 0);
  return p;
}

// The ink bits of a page pixel.
std::uint8_t pixelInk(const pclview::Page& page, std::uint8_t pixel) {
  // Index 1 gives red light only, so ~1 & 7 = 6, which is magenta and yellow ink.
  if (page.setup == rasterjet::COLOR_MODE_INDEXED) {
    // Indexed device RGB: a colour lacks the inks of the light it gives (index 7 is white).
    return static_cast<std::uint8_t>(~pixel & 7);
  }
  // Planar pixels already hold ink bits; the mask keeps the four that a picture knows.
  return static_cast<std::uint8_t>(pixel & 15);
}

// Netpbm header words: magic, width, height and (but for bitmaps) maxval, with comments.
class HeaderReader {
 public:
  // Keeps a reference, so the bytes must outlive the reader.
  explicit HeaderReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool number(long& value) {
    skipBlanks();
    std::size_t start = at_;
    while (at_ < bytes_.size() && std::isdigit(bytes_[at_])) ++at_;
    // At most nine digits are accepted, so the value (up to 999999999) fits a long of 32 bits and
    // strtol cannot overflow.
    if (at_ == start || at_ - start > 9) return false;
    value = std::strtol(std::string(bytes_.begin() + static_cast<long>(start),
                                    bytes_.begin() + static_cast<long>(at_))
                            .c_str(),
                        nullptr, 10);
    return true;
  }
  void skipBlanks() {
    while (at_ < bytes_.size()) {
      if (bytes_[at_] == '#') {
        while (at_ < bytes_.size() && bytes_[at_] != '\n') ++at_;
      } else if (std::isspace(bytes_[at_])) {
        ++at_;
      } else {
        break;
      }
    }
  }
  // The one blank after the header, before binary data.
  bool endOfHeader() {
    // Takes exactly one blank: a following byte such as 0x20 may already be a sample.
    if (at_ >= bytes_.size() || !std::isspace(bytes_[at_])) return false;
    ++at_;
    return true;
  }
  std::size_t at() const { return at_; }
  // Lets readNetpbm() use number() for plain samples as well, with its own offset as the position.
  void skipTo(std::size_t at) { at_ = at; }

 private:
  const std::vector<std::uint8_t>& bytes_;
  // Starts behind the two bytes of the magic, which readNetpbm() has checked.
  std::size_t at_ = 2;
};

}  // namespace

// Counts pixels, not inks: a pixel of cyan and yellow counts once.
std::size_t Picture::inkCount() const {
  return static_cast<std::size_t>(
      std::count_if(ink.begin(), ink.end(), [](std::uint8_t v) { return v != 0; }));
}

Picture shrinkPage(const pclview::Page& page, std::int32_t factor) {
  factor = std::max(factor, 1);
  Picture p = blank(shrunk(page.width, factor), shrunk(page.height, factor));
  for (std::int32_t row = 0; row < page.height; ++row) {
    // Rows of one block share an output row, and the inks are joined by OR, so a single dot
    // survives any factor. With factor 4 the page pixel (5, 9) lands on picture pixel (1, 2).
    std::uint8_t* out = p.ink.data() + static_cast<std::size_t>(row / factor) * p.width;
    for (std::int32_t x = 0; x < page.width; ++x)
      out[x / factor] |= pixelInk(page, page.pixel(x, row));
  }
  return p;
}

std::uint8_t penInk(int pen) {
  // Near plotview's colours: pen 8 (and 0) black, 1 red, 2 blue, 3 green, 4 orange, 5 purple.
  static constexpr std::uint8_t kPens[8] = {
      BLACK, MAGENTA | YELLOW, CYAN | MAGENTA, CYAN | YELLOW, YELLOW, MAGENTA, CYAN, BLACK,
  };
  // The cast keeps the index in range for a negative pen too: -1 becomes 4294967295, whose
  // remainder by 8 is 7. Pen 8 wraps to entry 0.
  return kPens[static_cast<unsigned>(pen) % 8];
}

// Later segments replace the ink of earlier ones where they cross, unlike shrinkPage(), which
// joins inks.
Picture drawSegments(const plotview::Simulation& plot, std::int64_t widthSteps,
                     std::int64_t heightSteps, std::int32_t factor) {
  factor = std::max(factor, 1);
  Picture p = blank(shrunk(widthSteps, factor), shrunk(heightSteps, factor));
  auto put = [&](std::int64_t x, std::int64_t y, std::uint8_t ink) {
    // Tested in steps, before the division: -1 / 4 is 0 in C++, so a point just off the sheet
    // would otherwise be drawn on its edge.
    if (x < 0 || y < 0 || x >= widthSteps || y >= heightSteps) return;
    // Turns the upward Y into rows from the top: on a sheet 100 steps high with factor 4, y = 0
    // gives row 99 / 4 = 24, the last, and y = 99 gives row 0.
    const std::int64_t row = (heightSteps - 1 - y) / factor;
    p.ink[static_cast<std::size_t>(row) * static_cast<std::size_t>(p.width) +
          static_cast<std::size_t>(x / factor)] = ink;
  };
  for (const plotview::Segment& s : plot.segments) {
    const std::uint8_t ink = penInk(s.pen);
    // Every step along the longer axis, at the pixel the line passes through; a step of one
    // pixel of the picture suffices, as the picture's pixels are `factor` steps wide.
    const std::int64_t dx = s.x1 - s.x0;
    const std::int64_t dy = s.y1 - s.y0;
    // Twice as many intervals as picture pixels along the longer axis, so that rounding leaves no
    // gap: 100 steps at factor 4 give n = 50, a sample every 2 steps. The minimum of 1 keeps n
    // above zero, so a segment of no length still draws its dot.
    const std::int64_t n =
        std::max<std::int64_t>(std::max(std::llabs(dx), std::llabs(dy)) / factor, 1) * 2;
    for (std::int64_t i = 0; i <= n; ++i) {
      // Runs from 0 to 1 inclusive, so both end points are drawn.
      const double t = static_cast<double>(i) / static_cast<double>(n);
      put(s.x0 + static_cast<std::int64_t>(std::llround(static_cast<double>(dx) * t)),
          s.y0 + static_cast<std::int64_t>(std::llround(static_cast<double>(dy) * t)), ink);
    }
  }
  return p;
}

// The image is built in a local picture and moved out only at the end, so a failure leaves the
// caller's picture as it was.
bool readNetpbm(const std::vector<std::uint8_t>& bytes, Picture& picture, std::string& error) {
  if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '6') {
    error = "not a Netpbm image";
    return false;
  }
  const char kind = static_cast<char>(bytes[1]);
  const bool bitmap = kind == '1' || kind == '4';
  const int channels = kind == '3' || kind == '6' ? 3 : 1;
  const bool plain = kind <= '3';
  HeaderReader header(bytes);
  long width = 0, height = 0, maxval = 1;
  // The order of the tests is the order of the words in the header. Bitmaps have no maxval, so
  // theirs stays 1, which also keeps sampleBytes at 1.
  if (!header.number(width) || !header.number(height) || width < 1 || height < 1 ||
      (!bitmap && (!header.number(maxval) || maxval < 1 || maxval > 65535))) {
    error = "a bad Netpbm header";
    return false;
  }
  Picture p = blank(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
  const std::size_t sampleBytes = maxval > 255 ? 2 : 1;
  auto fail = [&] {
    error = "the Netpbm image stops short";
    return false;
  };
  if (!plain && !header.endOfHeader()) return fail();
  std::size_t at = header.at();
  for (long row = 0; row < height; ++row) {
    for (long x = 0; x < width; ++x) {
      bool ink = false;
      if (bitmap && !plain) {
        // The leftmost pixel is the highest bit: x = 10 reads bit 5 of the row's second byte. Here
        // `at` stays at the start of the row until the row is done.
        const std::size_t byte = at + static_cast<std::size_t>(x / 8);
        if (byte >= bytes.size()) return fail();
        ink = (bytes[byte] >> (7 - x % 8)) & 1;
      } else {
        // Each channel is read even when ink is already known, because `at` has to move past the
        // whole pixel.
        for (int c = 0; c < channels; ++c) {
          long v = 0;
          if (plain) {
            header.skipTo(at);
            if (!header.number(v)) return fail();
            at = header.at();
          } else {
            if (at + sampleBytes > bytes.size()) return fail();
            // Two-byte samples have their high byte first.
            v = sampleBytes == 2 ? bytes[at] << 8 | bytes[at + 1] : bytes[at];
            at += sampleBytes;
          }
          // One channel below maxval is enough, so pure red (255, 0, 0) becomes black ink and only
          // full white stays paper.
          ink = ink || (bitmap ? v != 0 : v < maxval);
        }
      }
      if (ink) p.ink[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + x] = BLACK;
    }
    // Packed rows are padded to whole bytes: a width of 10 takes 2.
    if (bitmap && !plain) at += static_cast<std::size_t>((width + 7) / 8);
  }
  picture = std::move(p);
  return true;
}

Picture widen(const Picture& picture, std::int32_t radius) {
  if (radius <= 0) return picture;
  // Rows first, then columns: a square of 2 x radius + 1 pixels around each ink pixel.
  Picture across = picture;
  // Reads the source and writes the copy; reading the copy would let fresh ink spread again and
  // run to the edge. Pixels that already have ink keep their colour.
  for (std::int32_t row = 0; row < picture.height; ++row) {
    for (std::int32_t x = 0; x < picture.width; ++x) {
      if (picture.at(x, row) == 0) continue;
      const std::int32_t lo = std::max(0, x - radius);
      const std::int32_t hi = std::min(picture.width - 1, x + radius);
      for (std::int32_t i = lo; i <= hi; ++i) {
        std::uint8_t& v = across.ink[static_cast<std::size_t>(row) * picture.width + i];
        if (v == 0) v = BLACK;
      }
    }
  }
  // The second pass spreads the widened rows up and down, again from one picture into another.
  // With radius 1, ink at (5, 5) first covers columns 4 to 6 of row 5, then rows 4 to 6 of those
  // columns.
  Picture both = across;
  for (std::int32_t row = 0; row < picture.height; ++row) {
    for (std::int32_t x = 0; x < picture.width; ++x) {
      if (across.at(x, row) == 0) continue;
      const std::int32_t lo = std::max(0, row - radius);
      const std::int32_t hi = std::min(picture.height - 1, row + radius);
      for (std::int32_t r = lo; r <= hi; ++r) {
        std::uint8_t& v = both.ink[static_cast<std::size_t>(r) * picture.width + x];
        if (v == 0) v = BLACK;
      }
    }
  }
  return both;
}

// Pixels are paired by their index in the buffer, which is the same place only when the widths
// agree. Pixels of `a` beyond the end of `b` count as not covered. With 200 inked pixels of which
// 150 are covered, the result is 0.75.
double inkCoveredBy(const Picture& a, const Picture& b) {
  std::size_t inked = 0;
  std::size_t covered = 0;
  const std::size_t n = std::min(a.ink.size(), b.ink.size());
  for (std::size_t i = 0; i < a.ink.size(); ++i) {
    if (a.ink[i] == 0) continue;
    ++inked;
    if (i < n && b.ink[i] != 0) ++covered;
  }
  return inked == 0 ? 1.0 : static_cast<double>(covered) / static_cast<double>(inked);
}

// The pixels can be copied unchanged because a picture's ink bits are those of a KCMY page.
pclview::Page asPage(const Picture& picture, int resolution) {
  pclview::Page page;
  page.setup = rasterjet::COLOR_MODE_KCMY;
  page.resolution = resolution;
  page.width = picture.width;
  page.height = picture.height;
  page.pixels = picture.ink;
  return page;
}

}  // namespace inkimage
