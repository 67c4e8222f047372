// The HP-GL/2 palette (NP, PC, CR) and the choice of the driver pen for an HP-GL pen.
#pragma once

#include <vector>

#include "drawing_names.h"

namespace hpgl {

// How a pen number finds its pen. Until NP sizes the palette (after IN), a pen number is a pen of
// its own, as on a plotter's carousel (SP8 is pen 8), up to kUnsizedPens; the colours are those
// of the default palette of 8 (pens beyond it repeat 1 to 7). Once NP has sized the palette,
// every pen number of every command (SP, PW, PC, ...) maps into it the same way: pen numbers
// beyond the palette wrap around to 1 .. penCount - 1.
class Palette {
 public:
  Palette() { defaultPens(); }

  // IN: the default palette of 8 pens, its colours, and pen numbers unmapped.
  void defaultPens();
  // NP: the number of pens, rounded up to a power of two from 2 to kMaxPens. The pens kept keep
  // their colours; the pens added get their defaults.
  void setPenCount(int count);
  int penCount() const { return static_cast<int>(colours_.size()); }
  bool sized() const { return sized_; }

  // The pen that pen number `pen` (>= 0) stands for, 0 .. slotCount() - 1: what SP selects and
  // what PW and the widths address.
  int slot(int pen) const;
  int slotCount() const { return sized_ ? penCount() : kUnsizedPens; }

  // PC with a colour in the range that CR set (default 0..255 each).
  void setColour(int pen, double r, double g, double b);
  void defaultColour(int pen);
  void defaultColours();
  // CR: the values that stand for no and for full intensity of each primary.
  void setRange(const double (&blackAndWhite)[6]);
  void defaultRange();

  // The palette entry that pen number `pen` (>= 0) stands for in the palette: pens beyond it
  // wrap around to 1 .. penCount - 1.
  int entry(int pen) const;
  // The colour of pen number `pen`.
  Rgb colour(int pen) const;

  static constexpr int kMaxPens = 1024;
  static constexpr int kUnsizedPens = 256;

 private:
  std::vector<Rgb> colours_;
  bool sized_ = false;
  double range_[6] = {0, 255, 0, 255, 0, 255};
};

// The driver pen (1 to 8, or 0: draws nothing) for HP-GL pen `pen`: by the number of the pen it
// stands for (Palette::slot), or by its colour, the nearest of the device's pen colours.
int driverPen(int pen, const Palette& palette, const Device& device);

}  // namespace hpgl
