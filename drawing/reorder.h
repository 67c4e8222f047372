// A drawing's paths put in the order that a pen plotter draws fastest: a Sink between a reader
// (or a replayed record) and the sink that makes the calls. It holds each page's pen-down
// paths and dots and, at the page's end (newPage, end), hands them on pen by pen, in the order
// of each pen's first use on the page, each pen's drawings in the order and direction that
// shorten the pen-up travel from where the pen is (the sheet's origin at a page's start):
// - a path that goes on from the last point of the one before (several polyline calls) is held
//   as one;
// - paths of one pen and width whose ends land on the same device step are joined into one
//   stroke (path_join.h);
// - a closed path, or a chain of paths that closes, may start at any of its vertices;
// - the order is a nearest-neighbour walk improved by 2-opt and or-opt moves (path_order.h).
// Nothing drawn is lost, added or moved: every point handed on is one the reader gave, every
// segment one of its segments (in either direction); dots stay dots; each path keeps its pen
// and its width (penWidth is sent again before a path whose width differs from the last one);
// warnings go on at once; pages keep their order.
//
// Bounded: a page is held whole up to kWindowPaths paths and dots or kWindowPoints points
// (some 40 MiB held at most); a page larger than that is reordered in windows of paths in file
// order, each window ordered as a page is and drawn before the next is held (the first pen of a
// window is the pen in use, where it draws in the window).
//
// The device step comes from the Placement that the calls sink uses (the points the filter
// gets are in the reader's units and go on unchanged); the travel before and after is
// measured as that sink draws it (travel_meter.h). Not thread-safe; `out` must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "path_order.h"
#include "placement.h"
#include "sink.h"
#include "travel_meter.h"

namespace drawing {

inline constexpr std::size_t kWindowPaths = std::size_t{1} << 18;   // 262,144
inline constexpr std::size_t kWindowPoints = std::size_t{1} << 20;  // 1,048,576

struct ReorderLimits {
  std::size_t windowPaths = kWindowPaths;
  std::size_t windowPoints = kWindowPoints;  // at least 2
  OrderBudget budget;
};

struct ReorderFigures {
  Travel before;                    // the drawing as it came
  Travel after;                     // as it went on
  std::uint64_t windows = 0;        // windows ordered, a page held whole counting as one
  std::uint64_t windowedPages = 0;  // pages ordered in more than one window
};

class ReorderSink : public Sink {
 public:
  ReorderSink(Sink& out, const Placement& placement, const ReorderLimits& limits = {});

  // Complete after end().
  const ReorderFigures& figures() const { return figures_; }

  void selectPen(int pen) override;
  void penWidth(double width) override;
  void polyline(std::span<const Point2> points) override;
  void dot(Point2 at) override;
  void newPage() override;
  void end() override;
  void warning(InputPlace where, std::string_view message) override;

 private:
  enum class Kind : std::uint8_t { DOT, POINT_PATH, OPEN, CLOSED };
  struct HeldPath {
    std::uint32_t first = 0;  // in points_
    std::uint32_t count = 0;
    StepPoint start, end;
    double width = 0.0;
    std::uint16_t pen = 0;  // index in pens_
    Kind kind = Kind::DOT;
  };

  void closePath();
  void startPath(std::size_t points);
  void append(std::span<const Point2> points);
  std::uint16_t penIndex();
  void flush();
  void orderPen(std::uint16_t pen);
  // A closed chain's vertices as the ordering sees them.
  void ringOf(std::span<const std::uint32_t> links, std::vector<StepPoint>& ring) const;
  void emitChain(std::span<const std::uint32_t> links, bool reversed);
  void emitRing(std::span<const std::uint32_t> links, std::uint32_t vertex);
  void emitPiece(const HeldPath& path, bool reversed, std::size_t from, std::size_t to);
  void sendWidth(double width);

  Sink& out_;
  Placement placement_;
  ReorderLimits limits_;
  StepMetric metric_;
  TravelMeter before_;
  TravelMeter after_;
  ReorderFigures figures_;

  int pen_ = 1;
  double width_ = 0.0;
  bool pathOpen_ = false;  // the last path held may go on
  StepPoint pathEnd_{};

  std::vector<Point2> points_;
  std::vector<HeldPath> paths_;
  std::vector<int> pens_;  // of this window, in order of first use
  std::uint64_t windowsOnPage_ = 0;

  // What went on.
  StepPoint at_{};  // where the pen is
  int sentPen_ = -1;
  bool widthSent_ = false;
  double sentWidth_ = 0.0;
  std::vector<Point2> reversed_;  // a piece turned round
};

// "pen-up travel 12.3 m -> 2.1 m, 4,210 -> 3,980 lifts", and where pages were held in windows
// ", in windows of 262,144 paths or 1,048,576 points on 2 pages".
std::string reorderText(const ReorderFigures& figures, const ReorderLimits& limits = {});

}  // namespace drawing
