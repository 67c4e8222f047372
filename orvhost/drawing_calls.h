// A reader's drawing turned into host calls: a Sink that places each point on the
// device (Placement), rounds it to device steps and makes the calls of a plot.
//
// The calls, in order:
// - begin(): beginPlot (after `set paperIndex`); each newPage: endPlot, then beginPlot; end():
//   endPlot. A beginPlot that returns a status other than 0 stops the drawing: nothing more is
//   called, and refusedStatus() tells the status.
// - Before the first drawing of a page and whenever they change: selectPen with the reader's
//   pen (1 to 8), setLineWeight? with the pen width in steps and `set dotSize` for a mark of
//   that width.
// - A path: where it does not go on from the end of the one before, penUp? to end that stroke,
//   then moveTo? to the path's first point; then drawLineString. Points that round to the
//   step before them are dropped; a path that rounds to one point is a dot.
// - A dot: dot (drawPoints, or a line string of no length).
// - A stroke ends with penUp? also before selectPen and endPlot.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "placement.h"
#include "plot_calls.h"
#include "sink.h"

namespace orvhost {

class DrawingCalls : public drawing::Sink {
 public:
  using WarningHandler = std::function<void(drawing::InputPlace where, std::string_view message)>;

  // `calls` and the handler must outlive this object.
  DrawingCalls(PlotCalls& calls, const drawing::Placement& placement, double dotSizePerStep,
               WarningHandler onWarning);

  // Sets paperIndex and begins the first page. False when beginPlot refused it.
  bool begin(std::int16_t paperIndex);

  bool refused() const { return refused_; }
  std::int32_t refusedStatus() const { return refusedStatus_; }
  int pagesBegun() const { return pages_; }
  // The paths (polyline calls) and dots drawn with driver pen `pen` (1 to 8) so far.
  std::uint64_t pathsWithPen(int pen) const;
  std::uint64_t dotsWithPen(int pen) const;

  void selectPen(int pen) override;
  void penWidth(double width) override;
  void polyline(std::span<const drawing::Point2> points) override;
  void dot(drawing::Point2 at) override;
  void newPage() override;
  void end() override;
  void warning(drawing::InputPlace where, std::string_view message) override;

 private:
  bool beginPage();
  // Sends the pen and width that the drawing wants, where the driver does not have them yet.
  void prepareDrawing();
  void endStroke();
  void drawDot(PlotPoint p);

  PlotCalls& calls_;
  drawing::Placement placement_;
  double dotSizePerStep_;
  WarningHandler onWarning_;

  bool drawing_ = false;  // between a page's beginPlot and its endPlot
  bool refused_ = false;
  std::int32_t refusedStatus_ = 0;
  int pages_ = 0;

  int wantedPen_ = 1;
  std::int32_t wantedWeight_ = 0;
  int sentPen_ = -1;  // -1: none sent on this page
  std::int32_t sentWeight_ = -1;

  bool strokeOpen_ = false;  // the last call drew, and ended at strokeEnd_
  PlotPoint strokeEnd_{};
  std::vector<PlotPoint> points_;
  std::array<std::uint64_t, 9> paths_{};
  std::array<std::uint64_t, 9> dots_{};
};

}  // namespace orvhost
