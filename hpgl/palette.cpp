#include "palette.h"

#include <algorithm>
#include <cmath>

namespace hpgl {
namespace {

// The HP-GL/2 default palette: 0 white, 1 black, 2 red, 3 green, 4 yellow, 5 blue, 6 magenta,
// 7 cyan; further pens repeat 1 to 7.
constexpr Rgb kDefaults[8] = {{255, 255, 255}, {0, 0, 0},   {255, 0, 0},   {0, 255, 0},
                              {255, 255, 0},   {0, 0, 255}, {255, 0, 255}, {0, 255, 255}};

Rgb defaultFor(int pen) {
  return pen <= 0 ? kDefaults[0] : kDefaults[(pen - 1) % 7 + 1];
}

std::uint8_t channel(double v, double black, double white) {
  // Equal references would divide by zero below, so the channel becomes a plain threshold.
  if (black == white) return v >= white ? 255 : 0;
  // A reversed range works too: with black 255 and white 0, v = 0 gives t = 1.
  const double t = std::clamp((v - black) / (white - black), 0.0, 1.0);
  return static_cast<std::uint8_t>(std::lround(t * 255.0));
}

}  // namespace

void Palette::defaultPens() {
  colours_.assign(8, Rgb{});
  defaultColours();
  sized_ = false;
}

void Palette::setPenCount(int count) {
  int n = 2;
  while (n < count && n < kMaxPens) n *= 2;
  const int kept = std::min(n, penCount());
  colours_.resize(static_cast<std::size_t>(n));
  for (int i = kept; i < n; ++i) colours_[static_cast<std::size_t>(i)] = defaultFor(i);
  sized_ = true;
}

int Palette::slot(int pen) const {
  if (sized_) return entry(pen);
  if (pen < kUnsizedPens) return std::max(pen, 0);
  return (pen - 1) % (kUnsizedPens - 1) + 1;
}

Rgb Palette::colour(int pen) const {
  const int s = slot(pen);
  return s < penCount() ? colours_[static_cast<std::size_t>(s)] : defaultFor(s);
}

void Palette::defaultColours() {
  for (int i = 0; i < penCount(); ++i) colours_[static_cast<std::size_t>(i)] = defaultFor(i);
}

void Palette::defaultColour(int pen) {
  if (pen >= 0 && pen < penCount()) colours_[static_cast<std::size_t>(pen)] = defaultFor(pen);
}

void Palette::setColour(int pen, double r, double g, double b) {
  if (pen < 0 || pen >= penCount()) return;
  colours_[static_cast<std::size_t>(pen)] = {channel(r, range_[0], range_[1]),
                                             channel(g, range_[2], range_[3]),
                                             channel(b, range_[4], range_[5])};
}

void Palette::setRange(const double (&blackAndWhite)[6]) {
  std::copy(std::begin(blackAndWhite), std::end(blackAndWhite), range_);
}

void Palette::defaultRange() {
  const double d[6] = {0, 255, 0, 255, 0, 255};
  setRange(d);
}

int Palette::entry(int pen) const {
  if (pen < penCount()) return std::max(pen, 0);
  // Wrapping skips pen 0: with 8 pens, pen 8 becomes 1 and pen 10 becomes 3.
  return (pen - 1) % (penCount() - 1) + 1;
}

int driverPen(int pen, const Palette& palette, const Device& device) {
  if (pen <= 0) return 0;
  if (device.penMapping == PenMapping::BY_NUMBER) return drawing::penByNumber(palette.slot(pen));
  return drawing::nearestPen(palette.colour(pen), device.penColours);
}

}  // namespace hpgl
