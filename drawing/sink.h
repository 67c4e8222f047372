// What a reader hands on: the drawing as a plotter draws it, in plotter units.
//
// A reader (HP-GL, DXF) calls a Sink from within its feed and finish only, on the caller's
// thread, in drawing order. Coordinates are plotter units (0.025 mm, 40 to the millimetre): x to
// the right, y up. A reader that plots on a sheet (HP-GL) gives them on the sheet that the Device
// describes, (0, 0) at its lower-left corner, and with Device::clipToSheet every point lies
// within 0..width by 0..height; a reader of a drawing without a sheet (DXF) gives them at the
// drawing's true size from its own origin, for the placement to put on a sheet. Everything is
// already scaled, rotated, line-typed and clipped as the format asks. Spans handed over are
// valid only during the call.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "geometry.h"

namespace drawing {

// Where in the input a warning is about: a byte offset (HP-GL, binary DXF) or a line number
// (text formats whose lines mean something, ASCII DXF).
struct InputPlace {
  enum class Unit { BYTE, LINE };
  Unit unit = Unit::BYTE;
  std::uint64_t at = 0;

  static InputPlace byte(std::uint64_t offset) { return {Unit::BYTE, offset}; }
  static InputPlace line(std::uint64_t number) { return {Unit::LINE, number}; }
  // "byte 12" or "line 12".
  std::string text() const;
};

class Sink {
 public:
  virtual ~Sink() = default;

  // The pen that the drawing calls after it use: a driver pen from 1 to 8. Sent before the
  // first drawing of every page and whenever the pen changes; never for a pen that draws
  // nothing (SP0, or a pen mapped to the paper colour), since nothing is drawn with it.
  virtual void selectPen(int pen) = 0;

  // The line width of the drawing calls after it, in plotter units (0: the thinnest line the
  // device draws). Sent before the first drawing of every page and whenever the width changes.
  virtual void penWidth(double width) = 0;

  // A pen-down path: at least two points, consecutive points distinct. A long path comes as
  // several calls, each starting at the last point of the one before.
  virtual void polyline(std::span<const Point2> points) = 0;

  // A pen-down without motion: a mark of the pen's size at one point.
  virtual void dot(Point2 at) = 0;

  // The page so far is finished and a new one begins (PG and its kin, or a new job of a
  // wrapped file). Sent just before the first drawing of the new page, so that every page
  // holds drawing: a page break with nothing drawn before or after it never comes here.
  virtual void newPage() = 0;

  // The end of the input: the last page is finished. Sent once, by the reader's finish.
  virtual void end() = 0;

  // Something in the input was wrong or was not played as written, at `where`. A reader sends
  // a limited number of these and counts them all.
  virtual void warning(InputPlace where, std::string_view message) = 0;
};

}  // namespace drawing
