// orvbench: the raster driver's row encoder and whole plots, each timed beside its baseline in
// the same run, and the table of aims with the figures of this run.
//
// Every comparison is paired: each iteration times the case and its baseline one after the
// other, and the figure is the median of the iterations' ratios, so that a change of the
// machine's speed during the run (it is shared) falls on both alike.
// - Rows of an A0 page at 300 dpi (9,934 pixels: 1,242 bytes a plane row), 64 at a time: the
//   encoder beside memcpy of the same bytes and beside the plain loop of its algorithm.
// - A0 pages in raster mode 84 (four planes, run-length rows, 70 MB): endPlot beside one memcpy
//   of the page, both with caches cold (the page written, then more than the last-level cache
//   written elsewhere), for a mostly blank chart and for the house sample tiled 8 x 8.
// - Whole plots, beginPlot to endPlot with caches cold at the start: one house on A6 beside the
//   8 x 8 houses on A0 (the same ink per area), per megapixel; and beginPlot's allocation and
//   fill beside one memset of the page.
// - What endPlot takes in memory beyond the page, through the host allocator and resident.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_drawings.h"
#include "bench_host.h"
#include "bench_measure.h"
#include "raster_modes.h"
#include "raster_slots.h"
#include "run_length.h"

namespace {

constexpr std::int32_t kRowBytes = 1242;
constexpr int kRowsPerSet = 64;
constexpr int kSetsPerTiming = 8;  // each timed stretch encodes the row set this many times

// The per-iteration ratios of every paired benchmark, by name.
std::map<std::string, std::vector<double>> gRatios;

double medianRatio(const std::string& name) {
  return bench::median(gRatios[name]);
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

// Plane rows of the A0 chart that hold ink, evenly from top to bottom, all planes.
RowSet drawnRows() {
  bench::setUpSheet(bench::kA0, 84);
  std::int32_t status = 0;
  rasterjet::beginPlot(&status);
  bench::drawChart();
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

const char* const kKinds[] = {"blank", "drawn", "random"};

const RowSet& rowSet(int kind) {
  static const RowSet sets[] = {blankRows(), drawnRows(), randomRows()};
  return sets[kind];
}

using Encoder = void (*)(const std::uint8_t*, std::uint8_t*, std::int32_t, std::int32_t*);

// Seconds for kSetsPerTiming passes over the row set.
double timeEncoding(Encoder encoder, const RowSet& set, std::uint8_t* out, std::int64_t& bytes) {
  const double start = bench::now();
  for (int k = 0; k < kSetsPerTiming; ++k) {
    for (int r = 0; r < kRowsPerSet; ++r) {
      std::int32_t n = 0;
      encoder(set.bytes.data() + r * kRowBytes, out, kRowBytes, &n);
      benchmark::DoNotOptimize(out);
      benchmark::ClobberMemory();
      bytes += n;
    }
  }
  return bench::now() - start;
}

double timeCopying(const RowSet& set, std::uint8_t* out) {
  const double start = bench::now();
  for (int k = 0; k < kSetsPerTiming; ++k) {
    for (int r = 0; r < kRowsPerSet; ++r) {
      std::memcpy(out, set.bytes.data() + r * kRowBytes, kRowBytes);
      benchmark::DoNotOptimize(out);
      benchmark::ClobberMemory();
    }
  }
  return bench::now() - start;
}

// The encoder, memcpy and the plain loop on the same rows, in turn. The time shown is the
// encoder's per row set.
void rowsBenchmark(benchmark::State& state, int kind) {
  const RowSet& set = rowSet(kind);
  std::vector<std::uint8_t> out(2 * kRowBytes);
  const std::string name = kKinds[kind];
  std::int64_t encoded = 0, plainEncoded = 0;
  double copySum = 0, plainSum = 0;
  for (auto _ : state) {
    const double copy = timeCopying(set, out.data());
    const double fast = timeEncoding(&rasterjet::rleEncodeRow, set, out.data(), encoded);
    const double plain = timeEncoding(&rasterjet::rleEncodeRowPlain, set, out.data(), plainEncoded);
    state.SetIterationTime(fast / kSetsPerTiming);
    copySum += copy;
    plainSum += plain;
    gRatios[name + " encoder/memcpy"].push_back(fast / copy);
    gRatios[name + " plain/encoder"].push_back(plain / fast);
  }
  if (encoded != plainEncoded) state.SkipWithError("the encoders' lengths differ");
  const double sets = static_cast<double>(state.iterations()) * kSetsPerTiming;
  state.SetBytesProcessed(static_cast<std::int64_t>(sets) * kRowsPerSet * kRowBytes);
  state.counters["encoded/row"] = static_cast<double>(encoded) / (sets * kRowsPerSet);
  state.counters["memcpy us"] = copySum / sets * 1e6;
  state.counters["plain us"] = plainSum / sets * 1e6;
  state.counters["x memcpy"] = medianRatio(name + " encoder/memcpy");
  state.counters["x plain"] = medianRatio(name + " plain/encoder");
}

std::int64_t pageBlockBytes() {
  const rasterjet::RasterPage& page = rasterjet::pageState();
  const std::int64_t planeBytes = std::int64_t{page.bytesPerRow} * (page.bounds.yMax + 1);
  return planeBytes * rasterjet::colorModeInfo(page.colorMode).planes;
}

void draw(const std::string& drawing) {
  if (drawing == "chart") {
    bench::drawChart();
  } else {
    bench::drawHouses(8);
  }
}

// An A0 page drawn, caches made cold, one memcpy of the page; caches made cold again, endPlot.
// The time shown is endPlot's.
void pageBenchmark(benchmark::State& state, const std::string& drawing) {
  bench::setUpSheet(bench::kA0, 84);
  std::int32_t status = 0;
  rasterjet::beginPlot(&status);
  std::vector<std::uint8_t> copy(static_cast<std::size_t>(pageBlockBytes()), 1);
  rasterjet::endPlot();
  std::uint64_t jobBytes = 0;
  double copySum = 0;
  for (auto _ : state) {
    rasterjet::beginPlot(&status);
    draw(drawing);
    bench::coldCaches();
    double start = bench::now();
    std::memcpy(copy.data(), rasterjet::pageState().pageBits, copy.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    const double copyTime = bench::now() - start;
    bench::coldCaches();
    const std::uint64_t before = bench::bytesWritten();
    start = bench::now();
    rasterjet::endPlot();
    const double endPlotTime = bench::now() - start;
    jobBytes = bench::bytesWritten() - before;
    state.SetIterationTime(endPlotTime);
    copySum += copyTime;
    gRatios["page " + drawing].push_back(endPlotTime / copyTime);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(copy.size()));
  state.counters["job bytes"] = static_cast<double>(jobBytes);
  state.counters["memcpy ms"] = copySum / static_cast<double>(state.iterations()) * 1e3;
  state.counters["x memcpy"] = medianRatio("page " + drawing);
}

// Seconds of one whole plot of houses on `sheet`, from beginPlot to endPlot, caches cold at the
// start; `megapixels` receives the page's size.
double timePlot(const bench::Sheet& sheet, int tiles, double& megapixels) {
  bench::setUpSheet(sheet, 84);
  bench::coldCaches();
  std::int32_t status = 0;
  const double start = bench::now();
  rasterjet::beginPlot(&status);
  const rasterjet::RasterPage& page = rasterjet::pageState();
  megapixels = (page.bounds.xMax + 1.0) * (page.bounds.yMax + 1.0) / 1e6;
  bench::drawHouses(tiles);
  rasterjet::endPlot();
  return bench::now() - start;
}

constexpr int kA6PlotsPerA0 = 8;

// Whole plots: one A0 page of 8 x 8 houses and kA6PlotsPerA0 A6 pages of one house. The time
// shown is the A0 plot's.
void plotBenchmark(benchmark::State& state) {
  double a0Sum = 0, a6Sum = 0, a0Megapixels = 0, a6Megapixels = 0;
  for (auto _ : state) {
    const double a0 = timePlot(bench::kA0, 8, a0Megapixels);
    double a6 = 0;
    for (int k = 0; k < kA6PlotsPerA0; ++k) a6 += timePlot(bench::kA6, 1, a6Megapixels);
    a6 /= kA6PlotsPerA0;
    state.SetIterationTime(a0);
    a0Sum += a0;
    a6Sum += a6;
    gRatios["A6/A0 per megapixel"].push_back((a6 / a6Megapixels) / (a0 / a0Megapixels));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["A0 ms/MP"] = a0Sum / n / a0Megapixels * 1e3;
  state.counters["A6 ms/MP"] = a6Sum / n / a6Megapixels * 1e3;
  state.counters["A6/A0"] = medianRatio("A6/A0 per megapixel");
}

// beginPlot of an A0 page (allocation and fill) beside one memset of a block of its size, both
// with caches cold.
void fillBenchmark(benchmark::State& state) {
  bench::setUpSheet(bench::kA0, 84);
  std::int32_t status = 0;
  rasterjet::beginPlot(&status);
  std::vector<std::uint8_t> other(static_cast<std::size_t>(pageBlockBytes()), 1);
  double memsetSum = 0;
  for (auto _ : state) {
    bench::coldCaches();
    double start = bench::now();
    std::memset(other.data(), 0, other.size());
    benchmark::DoNotOptimize(other.data());
    benchmark::ClobberMemory();
    const double memsetTime = bench::now() - start;
    bench::coldCaches();
    start = bench::now();
    rasterjet::beginPlot(&status);  // gives the page of the last round back first
    const double beginTime = bench::now() - start;
    state.SetIterationTime(beginTime);
    memsetSum += memsetTime;
    gRatios["fill"].push_back(beginTime / memsetTime);
  }
  rasterjet::endPlot();
  state.counters["memset ms"] = memsetSum / static_cast<double>(state.iterations()) * 1e3;
  state.counters["x memset"] = medianRatio("fill");
}

// What endPlot of a page of houses on `sheet` takes beyond the page.
struct MemoryFigures {
  std::size_t allocatedBeyondPage = 0;  // host allocations at their peak, less the page
  long residentGrowthKiB = -1;          // -1: not known
};

MemoryFigures measureMemory(const bench::Sheet& sheet, int tiles) {
  bench::setUpSheet(sheet, 84);
  std::int32_t status = 0;
  rasterjet::beginPlot(&status);
  bench::drawHouses(tiles);
  const std::size_t page = bench::liveBytes();
  bench::resetPeak();
  const bool peakReset = bench::resetResidentPeak();
  const long before = bench::statusKiB("VmRSS");
  rasterjet::endPlot();
  const long peak = bench::statusKiB("VmHWM");
  MemoryFigures m;
  m.allocatedBeyondPage = bench::peakBytes() - page;
  if (peakReset && before > 0 && peak > 0) m.residentGrowthKiB = peak - before;
  return m;
}

void printAim(const char* what, const std::string& figure, const char* aim, bool met) {
  std::printf("  %-70s %12s  %-24s %s\n", what, figure.c_str(), aim, met ? "met" : "NOT MET");
}

std::string times(double ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", ratio);
  return text;
}

void printAims() {
  std::printf("\naims, each the median of the paired ratios of this run\n");
#if defined(__SANITIZE_ADDRESS__)
  std::printf("  (this build has the sanitizers: the figures are theirs; use ./dev bench)\n");
#endif
  const double blank = medianRatio("blank encoder/memcpy");
  const double drawn = medianRatio("drawn plain/encoder");
  const double random = medianRatio("random plain/encoder");
  const double chart = medianRatio("page chart");
  const double houses = medianRatio("page houses");
  const double perMegapixel = medianRatio("A6/A0 per megapixel");
  printAim("blank rows (1,242 bytes): encoder / memcpy of the same bytes", times(blank),
           "at most 1.1x", blank <= 1.1);
  printAim("drawn rows: encoder throughput / the plain loop", times(drawn), "at least 10x",
           drawn >= 10);
  printAim("random rows: encoder throughput / the plain loop", times(random), "at least 8x",
           random >= 8);
  printAim("A0 endPlot, mode 84, mostly blank chart / one memcpy of the page, cold", times(chart),
           "at most 1.3x", chart <= 1.3);
  printAim("A0 endPlot, mode 84, house tiled 8 x 8 / one memcpy of the page, cold", times(houses),
           "at most 1.3x", houses <= 1.3);
  printAim("cost per megapixel, A6 / A0 (houses, beginPlot to endPlot)", times(perMegapixel),
           "at most 1.5x", perMegapixel <= 1.5);

  const MemoryFigures a0 = measureMemory(bench::kA0, 8);
  const MemoryFigures a6 = measureMemory(bench::kA6, 1);
  auto beyond = [](const MemoryFigures& m) {
    return m.residentGrowthKiB < 0 ? -1.0
                                   : static_cast<double>(m.allocatedBeyondPage) +
                                         1024.0 * static_cast<double>(m.residentGrowthKiB);
  };
  const bool memoryMet =
      beyond(a0) >= 0 && beyond(a0) < 1024 * 1024 && beyond(a6) >= 0 && beyond(a6) < 1024 * 1024;
  char figure[64];
  std::snprintf(figure, sizeof figure, "%.0f KiB", beyond(a0) / 1024);
  printAim("memory beyond the page during endPlot, A0 (allocated + resident growth)", figure,
           "under 1 MiB, no growth", memoryMet);
  std::printf(
      "    A0: %zu bytes allocated beyond the page (the scratch row), resident growth %ld KiB; "
      "A6: %zu bytes, %ld KiB\n",
      a0.allocatedBeyondPage, a0.residentGrowthKiB, a6.allocatedBeyondPage, a6.residentGrowthKiB);
  std::printf("  also: beginPlot of A0 (allocation and fill) / one memset of the page, cold: %s\n",
              times(medianRatio("fill")).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  for (int kind = 0; kind < 3; ++kind) {
    benchmark::RegisterBenchmark((std::string("rows/") + kKinds[kind]).c_str(), rowsBenchmark, kind)
        ->UseManualTime()
        ->Iterations(400)
        ->Unit(benchmark::kMicrosecond);
  }
  for (const char* drawing : {"chart", "houses"}) {
    benchmark::RegisterBenchmark((std::string("A0/endPlot/") + drawing).c_str(), pageBenchmark,
                                 std::string(drawing))
        ->UseManualTime()
        ->Iterations(15)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("plot/A0_and_A6_houses", plotBenchmark)
      ->UseManualTime()
      ->Iterations(10)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("A0/beginPlot", fillBenchmark)
      ->UseManualTime()
      ->Iterations(10)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  printAims();
  benchmark::Shutdown();
  return 0;
}
