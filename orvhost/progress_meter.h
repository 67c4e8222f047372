// Progress of a long read on standard error: "reading FILE: 12.5 of 100.0 MB (12 %), 1 page,
// 2.1 s", rewritten in place a few times a second. Shown only when standard error is a terminal
// (a console under Win32), and only once a read has taken a moment, so that quick runs, pipes
// and log files see nothing of it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace orvhost {

// True when standard error is a terminal (isatty) or a console (GetConsoleMode).
bool stderrIsTerminal();

class ProgressMeter {
 public:
  // `enabled` is normally stderrIsTerminal().
  ProgressMeter(std::string what, std::uint64_t total, bool enabled);
  ~ProgressMeter();
  ProgressMeter(const ProgressMeter&) = delete;
  ProgressMeter& operator=(const ProgressMeter&) = delete;

  void setTotal(std::uint64_t total) { total_ = total; }
  // Starts a new stage of the run ("measuring on A4", "plotting"); the clock runs on.
  void stage(std::string what);
  // Reports the bytes read so far and the pages begun; draws at most every 200 ms.
  void update(std::uint64_t done, int pages);
  // Clears the line, if one was drawn.
  void clear();

  // The line as it would be drawn (for tests).
  std::string line(std::uint64_t done, int pages, double seconds) const;

 private:
  std::string what_;
  std::uint64_t total_;
  bool enabled_;
  bool shown_ = false;
  bool stageChanged_ = false;  // since the last line drawn
  std::chrono::steady_clock::duration showAfter_;
  std::size_t shownWidth_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace orvhost
