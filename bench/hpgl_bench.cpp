// orvhpglbench: plot files through orvhost, each case timed beside its baseline in the same run.
//
//   orvhpglbench [--rounds N] [--long-mb M]
//
// Every comparison is paired, as in orvbench: each round times the case and its baseline one
// after the other, and the figure is the median of the rounds' ratios, so that a change of the
// shared machine's speed during the run falls on both alike.
// - The largest public drawing by size (the XANADU PJL job, mostly NUL padding) and the largest
//   by its drawing (Cassini): one read of the file's bytes (into memory, from the page cache) as
//   the baseline; one pass of the HP-GL reader over them into a sink that draws nothing; a whole
//   `orvhost import` (device, measuring passes, the last pass, the journal written); the plot
//   straight through rasterjet; and (orvhost in processes of its own, as a user runs it) the
//   import plus the play of its journal through rasterjet beside the plot straight.
//   The aim: an import at most 3 times one read.
// - The generated drawing of M MB (100 by default) imported (the journal written) and plotted
//   through penplot in-process, each beside the number-scanning loop (number_scan.h: read the
//   file and turn every number into a double) in the same round. The aim: each at most 10 times
//   the loop.
// - hp2xx -m hpgl beside orvhost import and orvhost plot through penplot on Cassini, the
//   largest public drawing that hp2xx reads (it draws nothing of the XANADU PJL job), each a
//   whole process. The aim: orvhost at least 3 times faster.
// - A generated drawing of M MB (100 by default) played through rasterjet and imported, each in
//   a process of its own: time, throughput and peak resident memory (peak_memory), beside a drawing
//   of a tenth of its size, to show that memory does not grow with the file.
// - --reorder beside the plain play (reorder_bench.h).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench_measure.h"
#include "long_drawing.h"
#include "number_scan.h"
#include "orvhost_run.h"
#include "plot_file_run.h"
#include "reader.h"
#include "reorder_bench.h"

namespace {

const std::string kDrawings = ORV_DRAWINGS_DIR;
const std::string kWork = ORV_BENCH_WORK;

class NullSink : public hpgl::Sink {
 public:
  void selectPen(int) override {}
  void penWidth(double) override {}
  void polyline(std::span<const hpgl::Point2> points) override { count_ += points.size(); }
  void dot(hpgl::Point2) override { ++count_; }
  void newPage() override {}
  void end() override {}
  void warning(hpgl::InputPlace, std::string_view) override {}
  std::size_t count_ = 0;
};

// Standard error goes nowhere while `run` runs (orvhost's summary lines).
template <typename F>
auto quietly(F run) {
  std::fflush(stderr);
  const int saved = dup(2);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 2);
  close(null);
  auto result = run();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  return result;
}

double timed(const std::function<void()>& run) {
  const double start = bench::now();
  run();
  return bench::now() - start;
}

// The whole file into memory in one read (the bytes come from the page cache).
std::vector<char> readAll(const std::string& path) {
  std::vector<char> bytes(static_cast<std::size_t>(std::filesystem::file_size(path)));
  std::FILE* file = std::fopen(path.c_str(), "rb");
  const std::size_t got = file != nullptr ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
  if (file != nullptr) std::fclose(file);
  bytes.resize(got);
  return bytes;
}

int orvhost(const std::vector<std::string>& words) {
  const int rc = quietly([&] {
    if (words[0] == "import") {
      return orvhost::runImport(std::vector<std::string>(words.begin() + 1, words.end()),
                                [](const std::string&) { return 2; });
    }
    orvhost::PlotFileRequest request;
    request.input = words[2];
    return orvhost::runPlotFile(words[1], 0x550, request, words[4], "");
  });
  if (rc != 0) {
    std::fprintf(stderr, "orvhpglbench: orvhost %s %s failed (%d)\n", words[0].c_str(),
                 words.back().c_str(), rc);
    std::exit(1);
  }
  return rc;
}

struct Ratio {
  explicit Ratio(const char* n) : name(n) {}
  const char* name;
  std::vector<double> values;
};

void drawingCases(const std::string& file, int rounds) {
  const std::string path = kDrawings + "/" + file;
  const std::string journal = kWork + "/bench.journal";
  const std::string pcl = kWork + "/bench.pcl";
  const std::uintmax_t size = std::filesystem::file_size(path);
  Ratio readerPass{"one reader pass / one read"}, import{"import / one read"},
      importPerPass{"import / one reader pass"}, plot{"plot through rasterjet / one read"},
      importAndPlay{"import + play of its journal through rasterjet / plot (processes)"};
  std::vector<double> reads;
  for (int round = 0; round < rounds; ++round) {
    std::size_t sink = 0;
    const double read = timed([&] { sink += readAll(path).size(); });
    const double pass = timed([&] {
      const std::vector<char> bytes = readAll(path);
      NullSink null;
      hpgl::Reader reader(hpgl::Device{}, null);
      reader.feed(std::string_view(bytes.data(), bytes.size()));
      reader.finish();
      sink += null.count_;
    });
    const double imported = timed([&] { orvhost({"import", path, "-o", journal}); });
    const double plotted = timed([&] { orvhost({"plot", ORV_RASTERJET, path, "-o", pcl}); });
    // As a user runs them: orvhost in processes of its own.
    const double straight =
        bench::runOrvhost("orvhpglbench", {"plot", ORV_RASTERJET, path, "-o", pcl}).seconds;
    const double played =
        bench::runOrvhost("orvhpglbench", {"import", path, "-o", journal}).seconds +
        bench::runOrvhost("orvhpglbench", {"plot", ORV_RASTERJET, journal, "-o", pcl}).seconds;
    if (sink == 0) std::fprintf(stderr, "orvhpglbench: %s drew nothing\n", file.c_str());
    reads.push_back(read);
    readerPass.values.push_back(pass / read);
    import.values.push_back(imported / read);
    importPerPass.values.push_back(imported / pass);
    importPerPass.values.push_back(imported / pass);
    plot.values.push_back(plotted / read);
    importAndPlay.values.push_back(played / straight);
  }
  std::printf("%s (%ju bytes): one read %.3f ms (median of %d)\n", file.c_str(), size,
              bench::median(reads) * 1e3, rounds);
  for (const Ratio* r : {&readerPass, &import, &importPerPass, &plot, &importAndPlay}) {
    std::printf("  %-62s %8.2fx\n", r->name, bench::median(r->values));
  }
  std::printf("  aim: import at most 3x one read: %s\n",
              bench::median(import.values) <= 3.0 ? "reached" : "not reached");
}

// The long drawing's path, written when it is missing or short.
std::string longDrawing(std::uint64_t bytes, const std::string& name) {
  const std::string path = kWork + "/" + name;
  if (!(std::filesystem::exists(path) && std::filesystem::file_size(path) >= bytes) &&
      !plotfile_test::writeLongDrawing(path, bytes)) {
    std::fprintf(stderr, "orvhpglbench: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  return path;
}

void againstTheNumberLoop(int megabytes, int rounds) {
  const std::uint64_t bytes = static_cast<std::uint64_t>(megabytes) * 1'000'000;
  const std::string path = longDrawing(bytes, "long-" + std::to_string(megabytes) + "mb.hpgl");
  const std::string journal = kWork + "/loop.journal";
  const std::string plt = kWork + "/loop.plt";
  Ratio import{"import (journal written) / the number loop"},
      plot{"plot through penplot / the number loop"};
  std::vector<double> loops;
  for (int round = 0; round < rounds; ++round) {
    bench::NumberScan scan;
    const double loop = timed([&] { scan = bench::scanNumbers(path); });
    if (!scan.ok || scan.numbers == 0) {
      std::fprintf(stderr, "orvhpglbench: the number loop read nothing of %s\n", path.c_str());
      std::exit(1);
    }
    const double imported = timed([&] { orvhost({"import", path, "-o", journal}); });
    const double plotted = timed([&] { orvhost({"plot", ORV_PENPLOT, path, "-o", plt}); });
    loops.push_back(loop);
    import.values.push_back(imported / loop);
    plot.values.push_back(plotted / loop);
  }
  std::printf(
      "the generated drawing of %d MB against a loop that turns its numbers into doubles "
      "(%.3f s, %.0f MB/s; median of %d):\n",
      megabytes, bench::median(loops), static_cast<double>(bytes) / 1e6 / bench::median(loops),
      rounds);
  for (const Ratio* r : {&import, &plot}) {
    const double m = bench::median(r->values);
    std::printf("  %-62s %8.2fx (aim at most 10x: %s)\n", r->name, m,
                m <= 10.0 ? "reached" : "not reached");
  }
}

// A command's time as a whole process, its output thrown away.
double commandSeconds(const std::string& command) {
  const double start = bench::now();
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  const double seconds = bench::now() - start;
  if (status != 0) {
    std::fprintf(stderr, "orvhpglbench: %s failed\n", command.c_str());
    std::exit(1);
  }
  return seconds;
}

void againstHp2xx(const std::string& file, int rounds) {
#ifdef ORV_HP2XX
  const std::string path = kDrawings + "/" + file;
  const std::string hp2xx =
      std::string(ORV_HP2XX) + " -q -m hpgl -f " + kWork + "/hp2xx.hpgl '" + path + "'";
  const std::string import =
      std::string(ORV_ORVHOST) + " import '" + path + "' -o " + kWork + "/hp2xx-vs.journal";
  const std::string plot = std::string(ORV_ORVHOST) + " plot " + ORV_PENPLOT + " '" + path +
                           "' -o " + kWork + "/hp2xx-vs.plt";
  Ratio vsImport{"hp2xx -m hpgl / orvhost import"},
      vsPlot{"hp2xx -m hpgl / orvhost plot through penplot"};
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    const double h = commandSeconds(hp2xx);
    vsImport.values.push_back(h / commandSeconds(import));
    vsPlot.values.push_back(h / commandSeconds(plot));
    times.push_back(h);
  }
  std::printf("hp2xx beside orvhost on %s, whole processes (hp2xx %.2f ms; median of %d):\n",
              file.c_str(), bench::median(times) * 1e3, rounds);
  for (const Ratio* r : {&vsImport, &vsPlot}) {
    const double m = bench::median(r->values);
    std::printf("  %-62s %8.2fx (aim at least 3x: %s)\n", r->name, m,
                m >= 3.0 ? "reached" : "not reached");
  }
#else
  (void)file;
  (void)rounds;
  std::printf("hp2xx beside orvhost: hp2xx not found\n");
#endif
}

void longDrawingCases(int megabytes) {
  const std::uint64_t large = static_cast<std::uint64_t>(megabytes) * 1'000'000;
  const std::uint64_t small = large / 10;
  const std::string largePath = kWork + "/long-" + std::to_string(megabytes) + "mb.hpgl";
  const std::string smallPath = kWork + "/long-tenth.hpgl";
  for (const auto& [path, bytes] : {std::pair{largePath, large}, std::pair{smallPath, small}}) {
    if (std::filesystem::exists(path) && std::filesystem::file_size(path) >= bytes) continue;
    if (!plotfile_test::writeLongDrawing(path, bytes)) {
      std::fprintf(stderr, "orvhpglbench: cannot write %s\n", path.c_str());
      std::exit(1);
    }
  }
  std::printf(
      "a generated drawing of %d MB (and of a tenth of that), each run in a process of "
      "its own:\n",
      megabytes);
  const bench::LongPlay plays[] = {
      {"plot through rasterjet", {"plot", ORV_RASTERJET}, "/long.pcl"},
      {"plot through penplot", {"plot", ORV_PENPLOT}, "/long.plt"},
      {"import", {"import"}, "/long.journal"},
  };
  bench::printLongPlays("orvhpglbench", plays, largePath, smallPath, large, kWork);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 15;
  int megabytes = 100;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    if (a == "--long-mb") megabytes = std::max(1, std::atoi(argv[i + 1]));
  }
  std::filesystem::create_directories(kWork);
  std::printf("== plot files (orvhpglbench)\n");
  drawingCases("jemgreen__XANADU-PLT-test.plt", rounds);
  drawingCases("vk2bea__Cassini.hpgl", rounds);
  againstTheNumberLoop(megabytes, std::max(3, rounds / 5));
  againstHp2xx("vk2bea__Cassini.hpgl", rounds);
  longDrawingCases(megabytes);
  bench::reorderCases(kDrawings, kWork, kWork + "/long-" + std::to_string(megabytes) + "mb.hpgl",
                      std::min(rounds, 5));
  return 0;
}
