// The settings that labels (LB) are drawn with, as the HP-GL reader keeps them: one record of
// plain values with no behaviour. The reader sets a field from each character-group command
// and from P1 and P2, and hands the record to renderLabel and characterPlot (label_render.h).
// Fields hold the commands' parameters as given; the renderer clamps them to the range that
// HP-GL allows its clamped reals (-32768 to 32767) and reads anything not finite as the default.
#pragma once

#include <cstdint>

namespace hpgl {

// A point in plotter units (0.025 mm, so 400 to the centimetre), x to the right, y up.
struct Point2 {
  double x = 0;
  double y = 0;
};

inline constexpr double kPlotterUnitsPerCm = 400.0;

struct LabelState {
  // Character size: a character's width and a capital letter's height (SI, SR). ABSOLUTE (SI
  // width,height): centimetres. RELATIVE (SR width,height): percent of P2x - P1x and of
  // P2y - P1y, taken at the time the label is drawn. A negative width mirrors the characters
  // and runs the label right to left; a negative height turns them upside down. The defaults
  // are HP-GL/2's (SI without parameters on a sheet smaller than A0); HP-GL plotters start
  // with RELATIVE 0.75, 1.5 instead.
  enum class Size : std::uint8_t { ABSOLUTE, RELATIVE };
  Size sizeMode = Size::ABSOLUTE;
  double width = 0.285;
  double height = 0.375;

  // Direction of the text line (DI, DR). ABSOLUTE (DI run,rise): a vector in plotter units.
  // RELATIVE (DR run,rise): percent of P2x - P1x and of P2y - P1y. Only the direction
  // counts; a vector of length 0 is read as (1, 0).
  enum class Direction : std::uint8_t { ABSOLUTE, RELATIVE };
  Direction directionMode = Direction::ABSOLUTE;
  double run = 1;
  double rise = 0;

  // SL: the tangent of the angle by which characters lean to the right of upright.
  double slant = 0;

  // LO: where a label stands relative to the pen, 1 to 9 and 11 to 19; any other value is
  // read as 1. Columns: 1-3 start at the pen, 4-6 are centred on it, 7-9 end at it. Rows: 1, 4
  // and 7 stand on the pen (baseline), 2, 5 and 8 are centred on it (half the cap height), 3,
  // 6 and 9 hang from it (cap height). 11 to 19 are the same set off from the pen by half a
  // character width and half a cap height, away from it; 15 is not set off.
  int origin = 1;

  // ES: extra space between characters, in spaces (a space is 1.5 character widths), and
  // between lines, in lines (a line is 2 cap heights). Negative values bring them closer.
  double extraSpaces = 0;
  double extraLines = 0;

  // DT: the label terminator, and whether it is drawn as part of the label (DT mode 0). The
  // reader cuts the label text at the terminator and passes it on only when it is drawn; the
  // renderer never looks at these two fields.
  std::uint8_t terminator = 0x03;
  bool terminatorPrinted = false;

  // P1 and P2 in plotter units, for RELATIVE size and direction.
  Point2 p1{0, 0};
  Point2 p2{10000, 7200};
};

}  // namespace hpgl
