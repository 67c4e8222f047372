// Where the DXF painters' strokes go: the Sink, with the pen and width sent only when they
// change, consecutive repeated points dropped, non-finite points refused, and the tally of
// what was sent. Warnings are counted; the first kMaxWarningsSent go to the sink.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "sink.h"
#include "source.h"

namespace dxf {

inline constexpr std::uint64_t kMaxWarningsSent = 100;

class StrokeOutput {
 public:
  explicit StrokeOutput(drawing::Sink& sink) : sink_(sink) {}

  // The pen (1 to 8) and width (plotter units, >= 0) of what is drawn next.
  void style(int pen, double width);
  // A pen-down path; false (nothing drawn) when a point is not finite or lies beyond
  // kMaxCoordinate. A path whose points all coincide is a dot.
  bool path(std::span<const drawing::Point2> points);
  bool dot(drawing::Point2 at);
  // From now on only the parts of paths and dots inside `clip` are drawn (a viewport); nullptr:
  // everything. The rectangle must outlive its use.
  void setClip(const drawing::Rect* clip) { clip_ = clip; }
  // Everything is cut at `sheet` too (a drawing larger than the largest sheet), for good.
  void setSheetClip(const drawing::Rect& sheet) {
    sheet_ = sheet;
    hasSheet_ = true;
  }
  void warning(drawing::InputPlace where, std::string_view message);
  void end();

  const drawing::Tally& tally() const { return tally_; }
  std::uint64_t paths() const { return paths_; }
  std::uint64_t dots() const { return dots_; }

  // Plotter units: 25 km, well beyond any sheet, well within what a double holds exactly.
  static constexpr double kMaxCoordinate = 1e9;

 private:
  void prepare();
  void grow(drawing::Point2 p);
  void send(std::span<const drawing::Point2> points);

  drawing::Sink& sink_;
  int pen_ = 7;
  double width_ = 0.0;
  int sentPen_ = -1;
  double sentWidth_ = -1.0;
  bool ended_ = false;
  drawing::Tally tally_;
  std::uint64_t paths_ = 0;
  std::uint64_t dots_ = 0;
  std::vector<drawing::Point2> clean_;
  std::vector<drawing::Point2> piece_;
  const drawing::Rect* clip_ = nullptr;
  drawing::Rect sheet_;
  bool hasSheet_ = false;
  drawing::Rect both_;  // clip_ and sheet_ together
};

}  // namespace dxf
