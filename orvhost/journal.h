// The journal: a plain-text script of host calls, one a line, played against the plot driver
// installed in the stand-in host's PlotStat.
//
//   set FIELD VALUE | set paperSizes[I] WIDTH HEIGHT | beginPlot | endPlot | selectPen N |
//   moveTo X,Y | drawLineString X,Y [X,Y ...] | penUp | setLineWeight N | drawPoints [X,Y ...] |
//   failAlloc K | expect FIELD VALUE | expect status VALUE
//
// '#' starts a comment; numbers are decimal, 0x hex, or (for double fields) floating point.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "host_records.h"

namespace orvhost {

class JournalPlayer {
 public:
  // `name` labels the messages ("NAME:LINE: ...").
  explicit JournalPlayer(std::string name) : name_(std::move(name)) {}

  // Plays every line of `in`. Stops at the first line that is malformed, calls an empty slot or
  // whose expectation fails; then returns false with `error` naming that line.
  bool play(std::istream& in, std::string& error);

  // Plays one line (without its newline); `lineNumber` is used in messages.
  bool playLine(const std::string& line, int lineNumber, std::string& error);

 private:
  bool fail(int lineNumber, const std::string& what, std::string& error) const;

  std::string name_;
  std::int32_t lastStatus_ = 0;
  bool haveStatus_ = false;
  std::vector<PlotPoint> points_;
};

}  // namespace orvhost
