// The figures of --reorder (see reorder_bench.h). Each case runs orvhost without and with
// --reorder, one after the other, `rounds` times (the large ones once or thrice), and shows the
// median time of each, their ratio (the aim: at most 3), the peak resident memory of each and
// their difference (the aim: at most 64 MiB more), and the summary's travel clause.
#include "reorder_bench.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "bench_measure.h"

namespace bench {

namespace {

struct Run {
  double seconds = 0;
  long peakKiB = 0;
  std::string travel;  // the summary's clause
};

// orvhost in a process of its own, through peak_memory (so that the peak is orvhost's own).
Run runOrvhost(const std::vector<std::string>& args, const std::string& work) {
  const std::string messages = work + "/reorder-bench.err";
  std::string command = std::string(ORV_PEAK_MEMORY) + " " + ORV_ORVHOST;
  for (const std::string& a : args) command += " '" + a + "'";
  command += " 2>'" + messages + "'";
  const double start = now();
  std::FILE* pipe = popen(command.c_str(), "r");
  long peak = -1;
  const bool read = pipe != nullptr && std::fscanf(pipe, "peak_kib %ld", &peak) == 1;
  const int status = pipe != nullptr ? pclose(pipe) : -1;
  Run run{now() - start, peak, ""};
  if (!read || status != 0) {
    std::fprintf(stderr, "orvhpglbench: %s failed\n", command.c_str());
    std::exit(1);
  }
  std::ifstream in(messages);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  const std::size_t at = all.find("pen-up travel");
  if (at != std::string::npos) run.travel = all.substr(at, all.find(';', at) - at);
  return run;
}

// One page of `paths` short lines (or dots) at random over an A3 sheet, in pen 1 and 2.
std::string writePage(const std::string& work, std::size_t paths, bool dots) {
  const std::string path =
      work + "/page-" + std::to_string(paths) + (dots ? "-dots.hpgl" : "-paths.hpgl");
  if (std::filesystem::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  std::mt19937 random(5);
  auto x = [&] { return static_cast<int>(random() % 16000); };
  auto y = [&] { return static_cast<int>(random() % 11000); };
  out << "IN;SP1;";
  char text[80];
  for (std::size_t i = 0; i < paths; ++i) {
    if (i % 50 == 0) out << (i % 100 == 0 ? "SP1;" : "SP2;");
    if (dots) {
      std::snprintf(text, sizeof text, "PU%d,%d;PD;PU;", x(), y());
    } else {
      const int x0 = x(), y0 = y();
      std::snprintf(text, sizeof text, "PU%d,%d;PD%d,%d;", x0, y0,
                    x0 + static_cast<int>(random() % 400) - 200,
                    y0 + static_cast<int>(random() % 400) - 200);
    }
    out << text;
  }
  out << "PU;\n";
  return path;
}

void compare(const char* name, const std::vector<std::string>& words, const std::string& work,
             int rounds) {
  std::vector<double> plain, reordered, ratios;
  Run last[2];
  for (int round = 0; round < rounds; ++round) {
    std::vector<std::string> with = words;
    with.push_back("--reorder");
    last[0] = runOrvhost(words, work);
    last[1] = runOrvhost(with, work);
    plain.push_back(last[0].seconds);
    reordered.push_back(last[1].seconds);
    ratios.push_back(last[1].seconds / last[0].seconds);
  }
  const double ratio = median(ratios);
  const double more = static_cast<double>(last[1].peakKiB - last[0].peakKiB) / 1024;
  std::printf("  %-34s plain %7.3f s, --reorder %7.3f s: %5.2fx (aim 3x: %s)\n", name,
              median(plain), median(reordered), ratio, ratio <= 3.0 ? "reached" : "not reached");
  std::printf("  %-34s peak %7.1f MiB, --reorder %7.1f MiB: %+6.1f MiB (aim +64: %s)\n", "",
              static_cast<double>(last[0].peakKiB) / 1024,
              static_cast<double>(last[1].peakKiB) / 1024, more,
              more <= 64.0 ? "reached" : "not reached");
  std::printf("  %-34s %s\n", "", last[1].travel.c_str());
}

}  // namespace

void reorderCases(const std::string& drawings, const std::string& work,
                  const std::string& longDrawing, int rounds) {
  std::printf(
      "--reorder beside the plain play (orvhost in processes of its own, median of the "
      "rounds):\n");
  const std::string cassini = drawings + "/vk2bea__Cassini.hpgl";
  compare("Cassini: import", {"import", cassini, "-o", work + "/reorder.journal"}, work, rounds);
  compare("Cassini: plot through penplot",
          {"plot", ORV_PENPLOT, cassini, "-o", work + "/reorder.plt"}, work, rounds);
  const int few = std::max(1, std::min(rounds, 3));
  const std::string million = writePage(work, 1'000'000, false);
  compare("a page of 1,000,000 paths: import", {"import", million, "-o", work + "/reorder.journal"},
          work, few);
  for (std::size_t n : {50'000u, 1'000'000u}) {
    const std::string stipple = writePage(work, n, true);
    const std::string name = "a page of " + std::to_string(n) + " dots: import";
    compare(name.c_str(), {"import", stipple, "-o", work + "/reorder.journal"}, work, few);
  }
  compare("the long drawing: import", {"import", longDrawing, "-o", work + "/reorder.journal"},
          work, 1);
  compare("the long drawing: plot through penplot",
          {"plot", ORV_PENPLOT, longDrawing, "-o", work + "/reorder.plt"}, work, 1);
  compare("the long drawing: plot through rasterjet",
          {"plot", ORV_RASTERJET, longDrawing, "-o", work + "/reorder.pcl"}, work, 1);
}

}  // namespace bench
