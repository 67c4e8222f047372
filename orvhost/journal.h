// The journal player: plays a journal, a plain-text script of host calls one a line, against the
// plot driver installed in the stand-in host's PlotStat. The language (commands, fields and what
// each does) is the table of journal_language.h; `orvhost help journal` prints it.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "host_records.h"

namespace orvhost {

struct JournalWord;

class JournalPlayer {
 public:
  // `name` labels the messages ("NAME:LINE: what was wrong: the token").
  explicit JournalPlayer(std::string name) : name_(std::move(name)) {}

  // Plays every line of `in`, then finish(). Stops at the first line that is malformed, calls
  // an empty slot or whose expectation fails; then returns false with `error` naming that line.
  // Control characters and bytes that are not UTF-8 are escaped in every message (\x1b, \xff).
  bool play(std::istream& in, std::string& error);

  // Plays one line (without its newline); `lineNumber` is used in messages. A beginPlot whose
  // status is not 0 (a refused page) must be followed by an `expect status` line, or the next
  // line fails naming the beginPlot's line and the status.
  bool playLine(const std::string& line, int lineNumber, std::string& error);

  // The end of a journal: false when its last call was a refused beginPlot that no `expect
  // status` checked.
  bool finish(std::string& error);

  // Called with each line before play() plays it, e.g. to name the line in a crash report.
  void setLineObserver(std::function<void(int, const std::string&)> observer) {
    lineObserver_ = std::move(observer);
  }

 private:
  struct Words;

  // Play the line of `command` (a row of the language); on failure set `what` to what was wrong.
  bool playCommand(const JournalWord& command, const Words& words, std::string& what);
  bool playField(const JournalWord& command, const Words& words, std::string& what);
  std::string refusal() const;  // "beginPlot refused the page with status 0x8000"

  std::string name_;
  std::optional<std::int32_t> lastStatus_;  // of the last beginPlot
  int refusedLine_ = 0;  // of a beginPlot whose status is not 0 and not yet checked
  std::function<void(int, const std::string&)> lineObserver_;
  std::vector<PlotPoint> points_;
};

}  // namespace orvhost
