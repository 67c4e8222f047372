// Test support for the DXF reader: a sink that writes down every call as a line of text, DXF
// text built from groups, and the reader run over a whole input.
//
//   pen 2 | width 14 | line 0,0 100,0 | dot 5,5 | end | warning line 12: text
//
// Coordinates are printed with at most two decimals, trailing zeros dropped.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dxf_reader.h"
#include "sink.h"

namespace dxf_test {

class RecordingSink final : public drawing::Sink {
 public:
  void selectPen(int pen) override;
  void penWidth(double width) override;
  void polyline(std::span<const drawing::Point2> points) override;
  void dot(drawing::Point2 at) override;
  void newPage() override;
  void end() override;
  void warning(drawing::InputPlace where, std::string_view message) override;

  std::vector<std::string> lines;
  std::vector<std::vector<drawing::Point2>> paths;  // every polyline's points
};

// ASCII DXF of (code, value) pairs, LF line ends, codes right-aligned in three columns.
std::string groups(const std::vector<std::pair<int, std::string>>& pairs);
// A file with $INSUNITS 4 (millimetres: 40 plotter units a unit) and `tables`, `blocks` and
// `entities` (each DXF text of groups, maybe empty) in their sections.
std::string drawingFile(std::string_view entities, std::string_view blocks = {},
                        std::string_view tables = {});

struct Played {
  std::vector<std::string> lines;
  std::vector<std::vector<drawing::Point2>> paths;
  dxf::PaintCounts counts;
  drawing::Tally tally;
  bool held = false;
  std::vector<dxf::LayoutName> layouts;
  std::map<std::string, std::vector<dxf::Viewport>> viewports;
};

// Reads `input` whole (or in pieces of `piece` bytes).
Played play(std::string_view input, dxf::ReaderOptions options = {}, std::size_t piece = 0);

// The lines that are drawing calls (line and dot), and the warnings.
std::vector<std::string> drawing(const std::vector<std::string>& lines);
std::vector<std::string> warnings(const std::vector<std::string>& lines);
std::string listed(const std::vector<std::string>& lines);
std::string formatPoint(drawing::Point2 p);

}  // namespace dxf_test
