// orvhost run by the benchmarks in a process of its own, through peak_memory (a small parent,
// so that the peak is orvhost's own): its time and peak resident memory, and the table of a
// long generated drawing played in each way beside one of a tenth of its size. The programs are
// those the target names (ORV_ORVHOST, ORV_PEAK_MEMORY).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bench {

struct OrvhostRun {
  double seconds = 0;
  long peakKiB = 0;
  std::string messages;  // its standard error, when asked for
};

// Runs orvhost with `args`; with `messagesFile`, its standard error goes there and into the
// result, else nowhere. A run that fails ends the benchmark (exit 1), named with `who`.
OrvhostRun runOrvhost(const char* who, const std::vector<std::string>& args,
                      const std::string& messagesFile = "");

// One way of playing the long drawing: the words before the file, and the output's name in
// the work folder ("/long.pcl").
struct LongPlay {
  const char* name;
  std::vector<std::string> before;
  const char* out;
};

// Plays `large` (of `largeBytes`) and `small` each way and prints a line a way: the large one's
// time, its rate and peak memory, and the small one's peak.
void printLongPlays(const char* who, std::span<const LongPlay> plays, const std::string& large,
                    const std::string& small, std::uint64_t largeBytes, const std::string& work);

}  // namespace bench
