// A sink that writes down every call as a line of text, for comparing with expected lists.
//
//   pen 2 | width 14 | line 0,0 100,0 100,50 | dot 5,5 | page | end | warning @12: text
//
// Coordinates are printed with at most two decimals, trailing zeros dropped.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reader.h"
#include "sink.h"

namespace hpgl_test {

class RecordingSink final : public hpgl::Sink {
 public:
  void selectPen(int pen) override;
  void penWidth(double width) override;
  void polyline(std::span<const hpgl::Point2> points) override;
  void dot(hpgl::Point2 at) override;
  void newPage() override;
  void end() override;
  void warning(hpgl::InputPlace where, std::string_view message) override;

  std::vector<std::string> lines;
  bool keepWarnings = true;
};

std::string formatNumber(double v);
std::string formatPoint(hpgl::Point2 p);

// What a whole input comes to.
struct Played {
  std::vector<std::string> lines;  // the calls, warnings included
  hpgl::Summary summary;
};

// Reads `input` in one piece on `device` (A4 landscape unless given).
Played play(std::string_view input, const hpgl::Device& device = {},
            hpgl::ReaderOptions options = {});

// The lines that are drawing calls (no pen, width or warning lines).
std::vector<std::string> drawing(const std::vector<std::string>& lines);
// The drawing calls of `input` on `device`: polyline, dot and page lines, without pen, width,
// warning and end lines.
std::vector<std::string> drawn(std::string_view input, const hpgl::Device& device = {});

// The warning lines only.
std::vector<std::string> warnings(const std::vector<std::string>& lines);

// The encoded-polyline (PE) bytes of one value: base 64, or base 32 (the 7-bit form).
std::string encodePe(long long value, bool base32 = false);

// Prints a list one item a line, for failure messages.
std::string listed(const std::vector<std::string>& lines);

// A row of a table of inputs and the lines they must give.
struct Case {
  std::string name;
  std::string input;
  std::vector<std::string> expected;
};

// Expects each case's `input` to give its `expected` lines through `run` (by default what is
// drawn on the default device), naming the case and the lines it gave where it does not.
using CaseRun = std::function<std::vector<std::string>(const std::string& input)>;
void expectCases(const std::vector<Case>& cases, const CaseRun& run = {});

}  // namespace hpgl_test
