// The output stage: pen-down paths in plotter units in, sink calls out. It applies the line
// type, clips to the window and the sheet, turns plotter units into sheet units, sends the pen
// and the width before the first drawing that needs them, cuts long paths into pieces, and
// makes a dot of a pen-down without motion.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "diagnostics.h"
#include "drawing_names.h"
#include "line_pattern.h"
#include "plot_frame.h"
#include "summary.h"

namespace hpgl {

class PlotOutput : private DashEmitter {
 public:
  PlotOutput(Sink& sink, Summary& summary, Diagnostics& diagnostics)
      : sink_(sink), summary_(summary), diagnostics_(diagnostics) {}

  // The frame whose clip rectangle and sheet conversion apply from now on.
  void setFrame(const PlotFrame& frame);

  // The driver pen (0: none, nothing is drawn) and the line width for what follows.
  void setPen(int driverPen);
  void setWidth(double width);

  Dasher& dasher() { return dasher_; }

  // Pen-down paths (line-typed). `penDown` opens a stroke at a point; `drawTo` draws a vector
  // of it from the point before; `penUp` closes it: a stroke that never moved is a dot.
  void penDown(Point2 at);
  void drawTo(Point2 from, Point2 to);
  void penUp();
  bool strokeOpen() const { return strokeOpen_; }

  // A path drawn solid, whatever the line type, as a stroke of its own (labels, fill lines);
  // a single point is a dot.
  void solidPath(std::span<const Point2> points);
  void dot(Point2 at);

  // Each command's drawing has a limit of output points; the offset names it in the warning.
  void startPrimitive(std::uint64_t offset);

  // Ends the page if it holds drawing: the sink hears of the new page (and gets the pen and
  // the width again) with the next drawing, so that no page it gets is empty.
  void newPage();
  bool pageHasInk() const { return pageInk_ || buffer_.size() >= 2; }
  // Ends the last page and the output.
  void end();

  std::size_t retainedBytes() const { return buffer_.capacity() * sizeof(Point2); }

  // Points of one polyline call at most.
  static constexpr std::size_t kMaxPolylinePoints = 1024;
  // Points and dots that one command may send at most.
  static constexpr std::uint64_t kMaxPrimitiveOutput = std::uint64_t{1} << 18;

 private:
  void piece(Point2 from, Point2 to, bool continues) override;
  void patternDot(Point2 at) override;
  bool ready();  // pen and width sent, budget left
  void append(Point2 sheetPoint);
  void flush();
  void noteInk(Point2 sheetPoint);
  // What the sheet's edges cut away of a point or a vector (in plotter units) that a larger
  // sheet would show: its reach.
  void noteCut(Point2 from, Point2 to);
  void noteReach(Point2 sheetPoint);

  Sink& sink_;
  Summary& summary_;
  Diagnostics& diagnostics_;
  Dasher dasher_;
  PlotFrame frame_;
  Rect clip_;
  Rect hardClip_;
  Rect reachClip_;  // the clip without the sheet's edges

  int pen_ = 1;
  double width_ = 0.0;
  int sentPen_ = -1;
  double sentWidth_ = -1.0;
  bool pageInk_ = false;
  bool pagePending_ = false;

  bool strokeOpen_ = false;
  bool strokeMoved_ = false;
  bool strokeFirstVector_ = true;
  Point2 strokeStart_;

  std::vector<Point2> buffer_;  // the polyline being built, in sheet units
  bool bufferOpen_ = false;

  std::uint64_t primitiveOutput_ = 0;
  std::uint64_t primitiveOffset_ = 0;
  bool primitiveWarned_ = false;
};

}  // namespace hpgl
