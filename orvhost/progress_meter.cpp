#include "progress_meter.h"

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace orvhost {

namespace {
using Clock = std::chrono::steady_clock;

// Shown once a read has run this long (ORVHOST_PROGRESS_AFTER_MS, for tests that cannot wait
// on the machine's speed, may say another number of milliseconds); then redrawn at most this
// often, and at once when the stage changes.
constexpr auto kShowAfter = std::chrono::milliseconds(300);
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

Clock::duration showAfter() {
  const char* text = std::getenv("ORVHOST_PROGRESS_AFTER_MS");
  if (text == nullptr || *text == '\0') return kShowAfter;
  char* end = nullptr;
  const long ms = std::strtol(text, &end, 10);
  if (*end != '\0' || ms < 0 || ms > 60000) return kShowAfter;
  return std::chrono::milliseconds(ms);
}

std::string megabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1e6);
  return text;
}
}  // namespace

bool stderrIsTerminal() {
#if defined(_WIN32)
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
#else
  return isatty(STDERR_FILENO) == 1;
#endif
}

ProgressMeter::ProgressMeter(std::string what, std::uint64_t total, bool enabled)
    : what_(std::move(what)),
      total_(total),
      enabled_(enabled),
      showAfter_(showAfter()),
      start_(Clock::now()) {}

ProgressMeter::~ProgressMeter() {
  clear();
}

void ProgressMeter::stage(std::string what) {
  if (what != what_) stageChanged_ = true;
  what_ = std::move(what);
}

std::string ProgressMeter::line(std::uint64_t done, int pages, double seconds) const {
  std::string text = what_ + ": " + megabytes(done) + " of " + megabytes(total_) + " MB";
  if (total_ > 0) {
    // Whole percent, rounded down: 1,999,999 of 2,000,000 bytes gives 99. A file that grew during
    // the read stays at 100, and a total of 0 gets no percentage, as it cannot be divided by.
    text += " (" + std::to_string(done >= total_ ? 100 : done * 100 / total_) + " %)";
  }
  text += ", " + std::to_string(pages) + (pages == 1 ? " page" : " pages");
  char time[32];
  std::snprintf(time, sizeof time, ", %.1f s", seconds);
  return text + time;
}

void ProgressMeter::update(std::uint64_t done, int pages) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < showAfter_) return;
  if (shown_ && !stageChanged_ && now - lastDraw_ < kRedrawEvery) return;
  stageChanged_ = false;
  lastDraw_ = now;
  const std::string text = line(done, pages, std::chrono::duration<double>(now - start_).count());
  // Blanks over whatever of a longer line before is left: a console takes no erase sequence.
  std::string padded = "\r" + text;
  if (text.size() < shownWidth_) padded.append(shownWidth_ - text.size(), ' ');
  std::fputs(padded.c_str(), stderr);
  std::fflush(stderr);
  shownWidth_ = text.size();
  shown_ = true;
}

void ProgressMeter::clear() {
  if (!shown_) return;
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(shownWidth_), "");
  std::fflush(stderr);
  shown_ = false;
  shownWidth_ = 0;
}

}  // namespace orvhost
