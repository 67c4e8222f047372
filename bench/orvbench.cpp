// orvbench: the raster driver's row encoder and whole page output, each beside memcpy of the
// same bytes in the same run, and the encoder beside the plain byte-at-a-time loop of its
// algorithm. Rows are those of an A0 page at 300 dpi (9,934 pixels: 1,242 bytes a plane row);
// the page is A0 in colour mode 3 with run-length rows, mostly blank. endPlot always meets a page
// just cleared and drawn, so the page copy it is set beside is of such a page too; a copy of a
// page copied before is shown as well. After the runs it prints
// the ratios with their aims, and what endPlot needs in memory beyond the page.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_host.h"
#include "raster_slots.h"
#include "run_length.h"

namespace {

constexpr double kA0Width = 841.0;  // millimetres
constexpr double kA0Height = 1189.0;
constexpr double kStep = 25.4 / 300;  // 300 dpi
constexpr std::int32_t kRowBytes = 1242;
constexpr int kRowsPerSet = 64;

// Sets up PlotStat for an A0 page in `rasterModeCode` and installs the stand-in rasteriser.
void setUpA0(std::int16_t rasterModeCode) {
  PlotStat& stat = bench::plotStat();
  stat.paperIndex = 0;
  stat.paperSizes[0].width = kA0Width;
  stat.paperSizes[0].height = kA0Height;
  stat.stepSizeX = kStep;
  stat.stepSizeY = kStep;
  stat.unitsCode = 4;
  stat.rasterModeCode = rasterModeCode;
  stat.dotSize = 1.0;
  rasterjet::installRasterServices(bench::rasterServices());
}

void line(std::vector<PlotPoint> points) {
  const PointList list{static_cast<std::int32_t>(points.size()), points.data()};
  rasterjet::drawLineString(&list);
}

// A drawing as a plot of a chart on A0 draws it: a frame, a grid, two curves, some dots, in
// pens 1 to 7 (black included), lines 3 dots wide. Most of the page stays blank.
void drawChart() {
  const std::int32_t w = 9933, h = 14043;
  rasterjet::setLineWeight(3);
  rasterjet::selectPen(7);
  line({{100, 100}, {w - 100, 100}, {w - 100, h - 100}, {100, h - 100}, {100, 100}});
  rasterjet::selectPen(1);
  for (std::int32_t x = 600; x < w - 100; x += 600) line({{x, 600}, {x, h - 600}});
  for (std::int32_t y = 600; y < h - 100; y += 900) line({{600, y}, {w - 600, y}});
  for (int pen = 2; pen <= 6; pen += 4) {
    rasterjet::selectPen(pen);
    std::vector<PlotPoint> curve;
    for (int i = 0; i <= 400; ++i) {
      const double t = i / 400.0;
      curve.push_back({static_cast<std::int32_t>(600 + t * (w - 1200)),
                       static_cast<std::int32_t>(h / 2 + (pen == 2 ? 1 : -1) * 5000 *
                                                             std::sin(t * 12.0) * (1 - t / 2))});
    }
    line(curve);
  }
  rasterjet::selectPen(3);
  std::vector<PlotPoint> dots;
  for (int i = 0; i < 200; ++i) dots.push_back({600 + 40 * i, 1200 + 60 * (i % 50)});
  const PointList list{static_cast<std::int32_t>(dots.size()), dots.data()};
  rasterjet::drawPoints(&list);
}

struct RowSet {
  std::vector<std::uint8_t> bytes;  // kRowsPerSet rows of kRowBytes
};

RowSet blankRows() {
  return {std::vector<std::uint8_t>(kRowBytes * kRowsPerSet, 0)};
}

RowSet randomRows() {
  std::mt19937 random(1);
  RowSet set{std::vector<std::uint8_t>(kRowBytes * kRowsPerSet)};
  for (std::uint8_t& b : set.bytes) b = static_cast<std::uint8_t>(random());
  return set;
}

// Plane rows of the drawn chart page that hold ink, evenly from top to bottom, all planes.
RowSet drawnRows() {
  setUpA0(84);
  std::int32_t status = 0;
  rasterjet::beginPlot(&status);
  drawChart();
  const rasterjet::RasterPage& page = rasterjet::pageState();
  std::vector<const std::uint8_t*> inked;
  const std::int32_t rows = page.bounds.yMax + 1;
  for (const std::int32_t offset : {0, page.planeOffset1, page.planeOffset2, page.planeOffset3}) {
    for (std::int32_t r = 0; r < rows; ++r) {
      const std::uint8_t* row = page.pageBits + offset + std::int64_t{r} * kRowBytes;
      for (std::int32_t i = 0; i < kRowBytes; ++i) {
        if (row[i] != 0) {
          inked.push_back(row);
          break;
        }
      }
    }
  }
  RowSet set;
  for (int k = 0; k < kRowsPerSet; ++k) {
    const std::uint8_t* row = inked[inked.size() * static_cast<std::size_t>(k) / kRowsPerSet];
    set.bytes.insert(set.bytes.end(), row, row + kRowBytes);
  }
  rasterjet::endPlot();
  return set;
}

const RowSet& rowSet(int kind) {
  static const RowSet sets[] = {blankRows(), drawnRows(), randomRows()};
  return sets[kind];
}

const char* const kKinds[] = {"blank", "drawn", "random"};

void rowsMemcpy(benchmark::State& state, int kind) {
  const RowSet& set = rowSet(kind);
  std::vector<std::uint8_t> out(2 * kRowBytes);
  for (auto _ : state) {
    for (int r = 0; r < kRowsPerSet; ++r) {
      std::memcpy(out.data(), set.bytes.data() + r * kRowBytes, kRowBytes);
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(state.iterations() * kRowsPerSet * kRowBytes);
}

void rowsEncode(benchmark::State& state, int kind, bool plain) {
  const RowSet& set = rowSet(kind);
  std::vector<std::uint8_t> out(2 * kRowBytes);
  std::int64_t encoded = 0;
  for (auto _ : state) {
    for (int r = 0; r < kRowsPerSet; ++r) {
      std::int32_t n = 0;
      (plain ? rasterjet::rleEncodeRowPlain : rasterjet::rleEncodeRow)(
          set.bytes.data() + r * kRowBytes, out.data(), kRowBytes, &n);
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
      encoded += n;
    }
  }
  state.SetBytesProcessed(state.iterations() * kRowsPerSet * kRowBytes);
  state.counters["encoded/row"] = static_cast<double>(encoded) / (state.iterations() * kRowsPerSet);
}

// One memcpy of the page. `freshPage`: every copy is of a page just cleared and drawn, as every
// endPlot is (a held page is given back by the next beginPlot); otherwise the same page is copied
// again and again.
void pageMemcpy(benchmark::State& state, bool freshPage) {
  setUpA0(84);
  std::int32_t status = 0;
  rasterjet::beginPlot(&status);
  drawChart();
  const std::size_t size = static_cast<std::size_t>(rasterjet::pageState().planeOffset3) / 3 * 4;
  std::vector<std::uint8_t> copy(size, 1);
  for (auto _ : state) {
    if (freshPage) {
      state.PauseTiming();
      rasterjet::beginPlot(&status);
      drawChart();
      state.ResumeTiming();
    }
    std::memcpy(copy.data(), rasterjet::pageState().pageBits, size);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
  rasterjet::endPlot();
}

void pageEndPlot(benchmark::State& state) {
  setUpA0(84);
  std::uint64_t jobBytes = 0;
  std::int64_t pageBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::int32_t status = 0;
    rasterjet::beginPlot(&status);
    drawChart();
    pageBytes = rasterjet::pageState().planeOffset3 / 3 * 4;
    const std::uint64_t before = bench::bytesWritten();
    state.ResumeTiming();
    rasterjet::endPlot();
    state.PauseTiming();
    jobBytes = bench::bytesWritten() - before;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * pageBytes);
  state.counters["job bytes"] = static_cast<double>(jobBytes);
}

// Collects the time per iteration of every run, beside the console's report.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  CollectingReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      seconds[run.benchmark_name()] =
          run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

// VmRSS or VmHWM of this process, in KiB.
long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  while (status >> name) {
    long value = 0;
    if (name == std::string(field) + ":" && status >> value) return value;
    status.ignore(1 << 16, '\n');
  }
  return -1;
}

// What endPlot takes beyond the page: through the host allocator, and in resident memory.
void printMemory() {
  setUpA0(84);
  std::int32_t status = 0;
  rasterjet::beginPlot(&status);
  drawChart();
  const std::size_t page = bench::liveBytes();
  bench::resetPeak();
  // Clears the resident high-water mark (Linux), so that it measures endPlot alone.
  const bool peakReset = static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
  const long residentBefore = statusKiB("VmRSS");
  rasterjet::endPlot();
  const long peakResident = statusKiB("VmHWM");
  std::printf(
      "\nmemory of endPlot (A0, colour mode 3): page %zu bytes; host allocations at their "
      "peak %zu bytes = page + %zu (the scratch buffer, 2 x %d)\n",
      page, bench::peakBytes(), bench::peakBytes() - page, kRowBytes);
  if (peakReset && residentBefore > 0 && peakResident > 0) {
    std::printf("resident memory grew by %ld KiB at most during endPlot (aim: under 1024)\n",
                peakResident - residentBefore);
  }
}

void printRatios(const std::map<std::string, double>& t) {
  auto get = [&](const std::string& name) {
    const auto found = t.find(name);
    return found == t.end() ? NAN : found->second;
  };
  std::printf("\nratios (time per row set or page, same run)\n");
  for (const char* kind : kKinds) {
    const double copy = get(std::string("rows/") + kind + "/memcpy");
    const double plain = get(std::string("rows/") + kind + "/plain_loop");
    const double fast = get(std::string("rows/") + kind + "/rleEncodeRow");
    std::printf(
        "  %-6s rows: rleEncodeRow %.2fx memcpy's time; %.2fx the plain loop's throughput\n", kind,
        fast / copy, plain / fast);
  }
  std::printf(
      "  A0 page:     endPlot %.2fx one memcpy of the page just drawn (%.2fx a memcpy of "
      "a page copied before)\n",
      get("page/endPlot") / get("page/memcpy"), get("page/endPlot") / get("page/memcpy_again"));
  std::printf(
      "aims: blank rows within 1.5x memcpy; drawn rows 2.5x the plain loop or better; "
      "random rows no slower than the plain loop (1.0x or more); page within 2x\n");
}

}  // namespace

int main(int argc, char** argv) {
  for (int kind = 0; kind < 3; ++kind) {
    const std::string name = std::string("rows/") + kKinds[kind];
    benchmark::RegisterBenchmark((name + "/memcpy").c_str(), rowsMemcpy, kind);
    benchmark::RegisterBenchmark((name + "/plain_loop").c_str(), rowsEncode, kind, true);
    benchmark::RegisterBenchmark((name + "/rleEncodeRow").c_str(), rowsEncode, kind, false);
  }
  benchmark::RegisterBenchmark("page/memcpy", pageMemcpy, true)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("page/memcpy_again", pageMemcpy, false)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("page/endPlot", pageEndPlot)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printRatios(reporter.seconds);
  printMemory();
  benchmark::Shutdown();
  return 0;
}
