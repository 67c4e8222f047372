// The figures of --reorder (see reorder_bench.h): Cassini (the largest HP-GL public drawing by
// its drawing), the DXF hatch of 61,264 lines (the public drawing of the most paths), one page of a
// million short lines, pages of 50,000 and a million dots (stipple), a page of 40,000 closed rings
// of 60 points (the most points a window holds), and the long generated drawing of --long-mb MB
// (100 pages, 8 pens taken in turn). Each case runs orvhost without and with
// --reorder, one after the other, `rounds` times (the large ones once or thrice), and shows the
// median time of each, their ratio (the aim: at most 3), the peak resident memory of each and
// their difference (the aim: at most 64 MiB more), and the summary's travel clause.
#include "reorder_bench.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "bench_measure.h"
#include "orvhost_run.h"

namespace bench {

namespace {

struct Run {
  double seconds = 0;
  long peakKiB = 0;
  std::string travel;  // the summary's clause
};

Run runOrvhost(const std::vector<std::string>& args, const std::string& work) {
  const OrvhostRun run = bench::runOrvhost("orvhpglbench", args, work + "/reorder-bench.err");
  Run r{run.seconds, run.peakKiB, ""};
  const std::size_t at = run.messages.find("pen-up travel");
  if (at != std::string::npos) r.travel = run.messages.substr(at, run.messages.find(';', at) - at);
  return r;
}

enum class Kind { LINES, DOTS, RINGS };

// One page of `paths` short lines, dots or closed rings of 60 points at random over an A3
// sheet, in pen 1 and 2.
std::string writePage(const std::string& work, std::size_t paths, Kind kind) {
  const char* names[] = {"-paths.hpgl", "-dots.hpgl", "-rings.hpgl"};
  const std::string path = work + "/page-" + std::to_string(paths) + names[static_cast<int>(kind)];
  if (std::filesystem::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  std::mt19937 random(5);
  auto x = [&] { return static_cast<int>(random() % 16000); };
  auto y = [&] { return static_cast<int>(random() % 11000); };
  out << "IN;SP1;";
  char text[80];
  for (std::size_t i = 0; i < paths; ++i) {
    if (i % 50 == 0) out << (i % 100 == 0 ? "SP1;" : "SP2;");
    if (kind == Kind::DOTS) {
      std::snprintf(text, sizeof text, "PU%d,%d;PD;PU;", x(), y());
    } else if (kind == Kind::RINGS) {
      // A polygon of 60 corners round a centre, back to its first.
      const int cx = x(), cy = y(), r = 20 + static_cast<int>(random() % 400);
      for (int k = 0; k <= 60; ++k) {
        const double a = 6.283185307179586 * (k % 60) / 60;
        out << (k == 0   ? "PU"
                : k == 1 ? ";PD"
                         : ",")
            << static_cast<int>(cx + r * std::cos(a)) << ","
            << static_cast<int>(cy + r * std::sin(a));
      }
      std::snprintf(text, sizeof text, ";");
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

// `aim`: the case is one that the bounds are set for (a page of a million paths, the 100 MB
// drawing): the ratio at most 3, the memory at most 64 MiB more.
void compare(const char* name, const std::vector<std::string>& words, const std::string& work,
             int rounds, bool aim = false) {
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
  std::printf("  %s\n    time: plain %.3f s, --reorder %.3f s: %.2fx%s\n", name, median(plain),
              median(reordered), ratio,
              !aim           ? ""
              : ratio <= 3.0 ? " (aim 3x: reached)"
                             : " (aim 3x: not reached)");
  std::printf("    peak resident: plain %.1f MiB, --reorder %.1f MiB: %+.1f MiB%s\n",
              static_cast<double>(last[0].peakKiB) / 1024,
              static_cast<double>(last[1].peakKiB) / 1024, more,
              !aim           ? ""
              : more <= 64.0 ? " (aim +64 MiB: reached)"
                             : " (aim +64 MiB: not reached)");
  std::printf("    %s\n", last[1].travel.c_str());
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
  // The public drawing of the most paths: a DXF hatch of 61,264 lines, fitted to A4.
  const std::string hatch = drawings + "/ezdxf__clockwise_arcs_hatch.dxf";
  compare("clockwise_arcs_hatch.dxf: import", {"import", hatch, "-o", work + "/reorder.journal"},
          work, rounds);
  const int few = std::max(1, std::min(rounds, 3));
  const std::string million = writePage(work, 1'000'000, Kind::LINES);
  compare("a page of 1,000,000 paths: import", {"import", million, "-o", work + "/reorder.journal"},
          work, few, true);
  for (std::size_t n : {50'000u, 1'000'000u}) {
    const std::string stipple = writePage(work, n, Kind::DOTS);
    const std::string name = "a page of " + std::to_string(n) + " dots: import";
    compare(name.c_str(), {"import", stipple, "-o", work + "/reorder.journal"}, work, few);
  }
  const std::string rings = writePage(work, 40'000, Kind::RINGS);
  compare("a page of 40,000 rings (2.4 M points): import",
          {"import", rings, "-o", work + "/reorder.journal"}, work, few);
  compare("the long drawing: import", {"import", longDrawing, "-o", work + "/reorder.journal"},
          work, 1, true);
  compare("the long drawing: plot through penplot",
          {"plot", ORV_PENPLOT, longDrawing, "-o", work + "/reorder.plt"}, work, 1, true);
  compare("the long drawing: plot through rasterjet",
          {"plot", ORV_RASTERJET, longDrawing, "-o", work + "/reorder.pcl"}, work, 1, true);
}

}  // namespace bench
