#include "orvhost_run.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "bench_measure.h"

namespace bench {

OrvhostRun runOrvhost(const char* who, const std::vector<std::string>& args,
                      const std::string& messagesFile) {
  std::string command = std::string(ORV_PEAK_MEMORY) + " " + ORV_ORVHOST;
  for (const std::string& a : args) command += " '" + a + "'";
  command += messagesFile.empty() ? " 2>/dev/null" : " 2>'" + messagesFile + "'";
  const double start = now();
  std::FILE* pipe = popen(command.c_str(), "r");
  long peak = -1;
  const bool read = pipe != nullptr && std::fscanf(pipe, "peak_kib %ld", &peak) == 1;
  const int status = pipe != nullptr ? pclose(pipe) : -1;
  OrvhostRun run{now() - start, peak, ""};
  if (!read || status != 0) {
    std::fprintf(stderr, "%s: %s failed\n", who, command.c_str());
    std::exit(1);
  }
  if (!messagesFile.empty()) {
    std::ifstream in(messagesFile);
    std::stringstream text;
    text << in.rdbuf();
    run.messages = text.str();
  }
  return run;
}

void printLongPlays(const char* who, std::span<const LongPlay> plays, const std::string& large,
                    const std::string& small, std::uint64_t largeBytes, const std::string& work) {
  for (const LongPlay& play : plays) {
    OrvhostRun runs[2];
    const std::string* paths[2] = {&small, &large};
    for (int i = 0; i < 2; ++i) {
      std::vector<std::string> args = play.before;
      args.insert(args.end(), {*paths[i], "-o", work + play.out});
      runs[i] = runOrvhost(who, args);
    }
    std::printf("  %-24s %7.2f s (%6.1f MB/s), peak %6.1f MiB resident; a tenth: peak %6.1f MiB\n",
                play.name, runs[1].seconds, static_cast<double>(largeBytes) / 1e6 / runs[1].seconds,
                static_cast<double>(runs[1].peakKiB) / 1024,
                static_cast<double>(runs[0].peakKiB) / 1024);
  }
}

}  // namespace bench
