// orvdxfbench: DXF drawings through orvhost, each case timed beside its baseline in the same run.
//
//   orvdxfbench [--rounds N] [--long-mb M]
//
// As orvhpglbench: each round times the case and its baseline one after the other, and the
// figure is the median of the rounds' ratios. The baseline is the number-scanning loop
// (number_scan.h: the file read in pieces, every number in it turned into a double).
// - The largest public DXF drawing, and a generated drawing of M MB (100 by default): one pass
//   of the DXF reader into a sink that draws nothing (as the import plays it, fitted to A4),
//   and a whole `orvhost import` (the
//   measuring reading, the last one, the journal written), each against the scanning loop (aim:
//   the import at most 10 times it); and beside them ezdxf's `readfile` alone on the same file
//   (Debian's python3-ezdxf, timed within its process, without its start; aim: the import at
//   least 20 times faster).
// - The generated drawing imported and played through rasterjet in processes of their own:
//   time and peak resident memory (peak_memory), beside one of a tenth of its size.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_measure.h"
#include "dxf_reader.h"
#include "long_dxf.h"
#include "number_scan.h"
#include "orvhost_run.h"
#include "plot_file_run.h"

namespace {

const std::string kDrawings = ORV_DRAWINGS_DIR;
const std::string kWork = ORV_BENCH_WORK;

class NullSink : public drawing::Sink {
 public:
  void selectPen(int) override {}
  void penWidth(double) override {}
  void polyline(std::span<const drawing::Point2> points) override { count_ += points.size(); }
  void dot(drawing::Point2) override { ++count_; }
  void newPage() override {}
  void end() override {}
  void warning(drawing::InputPlace, std::string_view) override {}
  std::size_t count_ = 0;
};

double timed(const std::function<void()>& run) {
  const double start = bench::now();
  run();
  return bench::now() - start;
}

std::vector<char> readAll(const std::string& path) {
  std::vector<char> bytes(static_cast<std::size_t>(std::filesystem::file_size(path)));
  std::FILE* file = std::fopen(path.c_str(), "rb");
  const std::size_t got = file != nullptr ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
  if (file != nullptr) std::fclose(file);
  bytes.resize(got);
  return bytes;
}

void import(const std::string& path, const std::string& journal) {
  std::fflush(stderr);
  const int saved = dup(2);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 2);
  close(null);
  const int rc = orvhost::runImport({path, "-o", journal}, [](const std::string&) { return 2; });
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  if (rc != 0) {
    std::fprintf(stderr, "orvdxfbench: orvhost import %s failed (%d)\n", path.c_str(), rc);
    std::exit(1);
  }
}

// ezdxf's readfile on `path`, timed within its own process; a negative figure when it could
// not run.
double ezdxfReadfile(const std::string& path) {
  const std::string command =
      "/usr/bin/python3 -c 'import sys, time, ezdxf; t = time.perf_counter(); "
      "ezdxf.readfile(sys.argv[1]); print(time.perf_counter() - t)' '" +
      path + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  double seconds = -1.0;
  if (pipe == nullptr || std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1.0;
  if (pipe != nullptr && pclose(pipe) != 0) seconds = -1.0;
  return seconds;
}

// The scale at which the import plays the drawing: fitted to A4 less its margin.
double fittedScale(const std::string& path) {
  const std::vector<char> bytes = readAll(path);
  NullSink null;
  dxf::ReaderOptions options;
  options.measuring = true;
  dxf::Reader reader(null, options);
  reader.feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  reader.finish();
  const drawing::Rect r = reader.tally().inkBounds;
  const double w = r.xMax - r.xMin;
  const double h = r.yMax - r.yMin;
  const double sx = w > 0 ? (297.0 - 10.0) * 40.0 / w : 1.0;
  const double sy = h > 0 ? (210.0 - 10.0) * 40.0 / h : 1.0;
  return std::min(sx, sy);
}

void drawingCases(const std::string& path, int rounds) {
  const std::string journal = kWork + "/bench.journal";
  dxf::ReaderOptions played;
  played.placementScale = fittedScale(path);
  std::vector<double> scans, readerPass, imports, ezdxf;
  for (int round = 0; round < rounds; ++round) {
    double sum = 0;
    std::size_t drawn = 0;
    const double scan = timed([&] { sum += bench::scanNumbers(path).sum; });
    const double pass = timed([&] {
      const std::vector<char> bytes = readAll(path);
      NullSink null;
      dxf::Reader reader(null, played);
      reader.feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
      reader.finish();
      drawn += null.count_;
    });
    const double imported = timed([&] { import(path, journal); });
    if (drawn == 0 || sum == 0) std::fprintf(stderr, "orvdxfbench: %s: nothing\n", path.c_str());
    scans.push_back(scan);
    readerPass.push_back(pass / scan);
    imports.push_back(imported / scan);
    if (round < 3) ezdxf.push_back(ezdxfReadfile(path) / imported);
  }
  const double importRatio = bench::median(imports);
  const double ezdxfRatio = bench::median(ezdxf);
  std::printf("%s (%ju bytes): the number-scanning loop %.3f ms (median of %d)\n",
              std::filesystem::path(path).filename().c_str(),
              static_cast<std::uintmax_t>(std::filesystem::file_size(path)),
              bench::median(scans) * 1e3, rounds);
  std::printf("  %-52s %8.2fx\n", "one reader pass / the scanning loop", bench::median(readerPass));
  std::printf("  %-52s %8.2fx  (aim: at most 10x: %s)\n", "import / the scanning loop", importRatio,
              importRatio <= 10.0 ? "reached" : "not reached");
  if (ezdxfRatio > 0) {
    std::printf("  %-52s %8.2fx  (aim: at least 20x: %s)\n", "ezdxf readfile alone / import",
                ezdxfRatio, ezdxfRatio >= 20.0 ? "reached" : "not reached");
  } else {
    std::printf("  ezdxf readfile: not run (install python3-ezdxf: ./dev setup)\n");
  }
}

void longDrawingCases(const std::string& large, const std::string& small,
                      std::uint64_t largeBytes) {
  std::printf(
      "the generated drawing of %.0f MB (and of a tenth of that), each run in a process "
      "of its own:\n",
      static_cast<double>(largeBytes) / 1e6);
  const bench::LongPlay plays[] = {{"plot through rasterjet", {"plot", ORV_RASTERJET}, "/long.pcl"},
                                   {"import", {"import"}, "/long.journal"}};
  bench::printLongPlays("orvdxfbench", plays, large, small, largeBytes, kWork);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 9;
  int megabytes = 100;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    if (a == "--long-mb") megabytes = std::max(1, std::atoi(argv[i + 1]));
  }
  std::filesystem::create_directories(kWork);
  std::printf("== DXF drawings (orvdxfbench)\n");
  // The largest public DXF drawing.
  std::string largest;
  for (const auto& e : std::filesystem::directory_iterator(kDrawings)) {
    const std::string ext = e.path().extension().string();
    if (ext != ".dxf" && ext != ".DXF") continue;
    if (largest.empty() || e.file_size() > std::filesystem::file_size(largest)) {
      largest = e.path().string();
    }
  }
  if (!largest.empty()) drawingCases(largest, rounds);
  const std::uint64_t large = static_cast<std::uint64_t>(megabytes) * 1'000'000;
  const std::string largePath = kWork + "/long-" + std::to_string(megabytes) + "mb.dxf";
  const std::string smallPath = kWork + "/long-tenth.dxf";
  for (const auto& [path, bytes] :
       {std::pair{largePath, large}, std::pair{smallPath, large / 10}}) {
    if (std::filesystem::exists(path) && std::filesystem::file_size(path) >= bytes) continue;
    if (!dxf_test::writeLongDxf(path, bytes)) {
      std::fprintf(stderr, "orvdxfbench: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  drawingCases(largePath, std::max(1, rounds / 3));
  longDrawingCases(largePath, smallPath, large);
  return 0;
}
