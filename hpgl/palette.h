// The HP-GL/2 palette (NP, PC, CR) and the choice of the driver pen for an HP-GL pen.
#pragma once

#include <vector>

#include "drawing_names.h"

namespace hpgl {

class Palette {
 public:
  Palette() { setPenCount(8); }

  // NP: the number of pens, rounded up to a power of two from 2 to kMaxPens; every pen gets its
  // default colour.
  void setPenCount(int count);
  int penCount() const { return static_cast<int>(colours_.size()); }

  // PC with a colour in the range that CR set (default 0..255 each).
  void setColour(int pen, double r, double g, double b);
  void defaultColour(int pen);
  void defaultColours();
  // CR: the values that stand for no and for full intensity of each primary.
  void setRange(const double (&blackAndWhite)[6]);
  void defaultRange();

  // The palette entry that pen number `pen` (>= 0) stands for: pens beyond the palette wrap
  // around to 1 .. penCount - 1.
  int entry(int pen) const;
  Rgb colour(int pen) const { return colours_[static_cast<std::size_t>(entry(pen))]; }

  static constexpr int kMaxPens = 1024;

 private:
  std::vector<Rgb> colours_;
  double range_[6] = {0, 255, 0, 255, 0, 255};
};

// The driver pen (1 to 8, or 0: draws nothing) for HP-GL pen `pen`.
int driverPen(int pen, const Palette& palette, const Device& device);

}  // namespace hpgl
