// What the reader hands on: the drawing as a plotter draws it, in plotter units on the sheet.
//
// The reader calls a Sink from within Reader::feed and Reader::finish only, on the caller's
// thread, in drawing order. Coordinates are plotter units (0.025 mm) of the sheet that the
// Device describes: x to the right, y up, (0, 0) at the sheet's lower-left corner; everything
// is already scaled, rotated, line-typed and clipped to the sheet and the plotting window, so
// every point lies within 0..width by 0..height. Spans handed over are valid only during the
// call.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "geometry.h"

namespace hpgl {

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

  // The end of the input: the last page is finished. Sent once, by Reader::finish.
  virtual void end() = 0;

  // Something in the input was wrong or was not played as written. `offset` is the byte
  // offset in the input of what the message is about. The reader sends a limited number of
  // these (ReaderOptions::maxWarnings); Summary counts them all.
  virtual void warning(std::uint64_t offset, std::string_view message) = 0;
};

}  // namespace hpgl
