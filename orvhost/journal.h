// The journal player: plays a journal, a plain-text script of host calls one a line, against the
// plot driver installed in the stand-in host's PlotStat. The language (commands, fields and what
// each does) is the table of journal_language.h; `orvhost help journal` prints it.
#pragma once

#include <cstdint>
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

  // Plays every line of `in`. Stops at the first line that is malformed, calls an empty slot or
  // whose expectation fails; then returns false with `error` naming that line.
  bool play(std::istream& in, std::string& error);

  // Plays one line (without its newline); `lineNumber` is used in messages.
  bool playLine(const std::string& line, int lineNumber, std::string& error);

 private:
  struct Words;

  // Play the line of `command` (a row of the language); on failure set `what` to what was wrong.
  bool playCommand(const JournalWord& command, const Words& words, std::string& what);
  bool playField(const JournalWord& command, const Words& words, std::string& what);

  std::string name_;
  std::optional<std::int32_t> lastStatus_;  // of the last beginPlot
  std::vector<PlotPoint> points_;
};

}  // namespace orvhost
