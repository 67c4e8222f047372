// fuzz_seeds: makes the seed corpora of the fuzz targets from journals (the samples and the
// journal tests), so that fuzzing starts from real plots rather than from nothing.
//
//   fuzz_seeds CORPUS_DIR JOURNAL...
//
// Each journal NAME.journal is played by the stand-in host's journal player, as orvhost plays
// it, into slots of this program that record each host call as a schedule (call_schedule.h)
// and pass it on to the real driver code. It writes, under CORPUS_DIR:
//   journal/seed-NAME             the journal as it is;
//   penplot/seed-NAME             the calls as a schedule for the pen plotter driver,
//   plotstream/seed-NAME          and the stream that the driver wrote for them;
//   rasterjet/seed-NAME[-modeN]   the calls as a schedule for the raster driver,
//   pcljob/seed-NAME[-modeN]      and the job that the driver wrote for them;
//   encoder/seed-NAME[-modeN]-K   some plane rows of its pages (the most varied ones);
//   encoder/seed-edge-K           the rows at the encoder's edges (runs of 1, 255 to 257, 512).
// Journals named pen_* go to the pen plotter only, raster_* to the raster driver only; all
// others (the samples) to both, and to the raster driver once for each raster mode code 80 to
// 85, without the pen plotter's moves, pen-ups and checks and with a line weight and a dot size,
// as the demo plays them. Pages larger than kMaxSide dots on a side are drawn smaller, so that
// the seeds run quickly. Lines after one that fails to play are left out.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "call_schedule.h"
#include "journal.h"
#include "orvanta_control.h"
#include "pen_slots.h"
#include "raster_slots.h"

namespace fs = std::filesystem;
using schedule::Writer;

namespace {

constexpr double kMaxSide = 128;

enum class Driver { PEN, RASTER };

struct Recorder {
  Driver driver = Driver::PEN;
  Writer out;
  std::vector<std::uint8_t> recorded;  // the record as the schedule has set it so far
  double scale = 1.0;                  // coordinates are divided by it (raster pages made small)
};

Recorder gRec;

PlotStat* record() {
  return orvHost_plotStat();
}

// Sets, in the schedule, every field that the journal changed since the last call.
void recordFields() {
  const auto* now = reinterpret_cast<const std::uint8_t*>(record());
  for (std::size_t i = 0; i < schedule::kFieldCount; ++i) {
    const schedule::Field& field = schedule::kFields[i];
    const std::size_t width = field.type == schedule::FieldType::I16   ? 2
                              : field.type == schedule::FieldType::F64 ? 8
                                                                       : 4;
    if (std::memcmp(now + field.offset, gRec.recorded.data() + field.offset, width) == 0) {
      continue;
    }
    gRec.out.op(schedule::OP_SET_FIELD);
    gRec.out.u8(static_cast<std::uint8_t>(i));
    if (field.type == schedule::FieldType::F64) {
      double v;
      std::memcpy(&v, now + field.offset, 8);
      gRec.out.number(v);
    } else {
      for (std::size_t b = 0; b < width; ++b) gRec.out.u8(now[field.offset + b]);
    }
  }
}

// After a call: the record as the driver left it is what the schedule's record holds too.
void recordDriverWrites() {
  const auto* now = reinterpret_cast<const std::uint8_t*>(record());
  std::memcpy(gRec.recorded.data(), now, sizeof(PlotStat));
}

std::int32_t scaled(std::int32_t v) {
  return static_cast<std::int32_t>(std::lround(v / gRec.scale));
}

std::vector<PlotPoint> scaledPoints(const PointList* list) {
  std::vector<PlotPoint> points;
  if (list == nullptr || list->points == nullptr) return points;
  const std::int32_t count = std::min(list->count, schedule::kMaxListedPoints);
  for (std::int32_t i = 0; i < count; ++i) {
    points.push_back({scaled(list->points[i].x), scaled(list->points[i].y)});
  }
  return points;
}

// The k-th allocation of the call just made was refused (from the host's trace), 0 if none.
std::int32_t refusedAllocation(std::size_t traceBefore) {
  const std::string trace = orvHost_trace();
  std::istringstream lines(trace.substr(traceBefore));
  std::int32_t k = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("malloc ", 0) != 0) continue;
    ++k;
    if (line.size() >= 4 && line.compare(line.size() - 4, 4, "null") == 0) return k;
  }
  return 0;
}

// Records one call: the fields changed before it, a refused allocation during it, the call.
template <typename Call, typename Args>
void recordCall(schedule::Operation op, Args writeArgs, Call call) {
  recordFields();
  const std::size_t traceBefore = std::strlen(orvHost_trace());
  Writer args;
  writeArgs(args);
  call();
  const std::int32_t refused = refusedAllocation(traceBefore);
  if (refused > 0) {
    gRec.out.op(schedule::OP_FAIL_ALLOC);
    gRec.out.u8(static_cast<std::uint8_t>(refused));
  }
  gRec.out.op(op);
  gRec.out.bytes.insert(gRec.out.bytes.end(), args.bytes.begin(), args.bytes.end());
  recordDriverWrites();
}

void noArgs(Writer&) {}

// The raster page of the record, made at most kMaxSide dots on a side by a smaller sheet.
void shrinkPage() {
  gRec.scale = 1.0;
  PlotStat* stat = record();
  if (stat->paperIndex < 0 || stat->paperIndex >= kPaperSizeCount) return;
  PaperSize& paper = stat->paperSizes[stat->paperIndex];
  const double wide = paper.width / stat->stepSizeX;
  const double high = paper.height / stat->stepSizeY;
  if (!std::isfinite(wide) || !std::isfinite(high)) return;
  const double side = std::max(std::fabs(wide), std::fabs(high));
  if (side <= kMaxSide || side > 1e9) return;
  gRec.scale = std::ceil(side / kMaxSide);
  paper.width /= gRec.scale;
  paper.height /= gRec.scale;
}

std::int32_t ORV_CDECL recBeginPlot(std::int32_t* hostValue) {
  std::int32_t result = 0;
  if (gRec.driver == Driver::PEN) {
    recordCall(schedule::OP_BEGIN_PLOT, noArgs, [&] { result = penplot::beginPlot(hostValue); });
    return result;
  }
  PlotStat* stat = record();
  const std::int32_t index = stat->paperIndex;
  const bool known = index >= 0 && index < kPaperSizeCount;
  const PaperSize original = known ? stat->paperSizes[index] : PaperSize{};
  shrinkPage();
  recordCall(schedule::OP_BEGIN_PLOT, noArgs, [&] { result = rasterjet::beginPlot(hostValue); });
  // The journal's own sheet again; the schedule keeps the smaller one until it is set anew.
  if (known) stat->paperSizes[index] = original;
  return result;
}

// Rows of the held page for the encoder's corpus, in its raw form (first byte 0x01).
std::vector<std::vector<std::uint8_t>> gRows;

void keepRows() {
  const rasterjet::RasterPage& page = rasterjet::pageState();
  if (page.pageBits == nullptr) return;
  const std::int32_t rows = page.bounds.yMax + 1;
  const std::int32_t planes = page.colorMode == rasterjet::COLOR_MODE_INDEXED ? 1
                              : page.colorMode == rasterjet::COLOR_MODE_KCMY  ? 4
                                                                              : 3;
  std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> varied;
  for (std::int32_t p = 0; p < planes; ++p) {
    for (std::int32_t r = 0; r < rows; ++r) {
      const std::uint8_t* row = page.pageBits + std::int64_t{p} * rows * page.bytesPerRow +
                                std::int64_t{r} * page.bytesPerRow;
      std::size_t changes = 0;
      for (std::int32_t i = 1; i < page.bytesPerRow; ++i) changes += row[i] != row[i - 1];
      std::vector<std::uint8_t> bytes{0x01};
      bytes.insert(bytes.end(), row, row + page.bytesPerRow);
      varied.emplace_back(changes, std::move(bytes));
    }
  }
  std::stable_sort(varied.begin(), varied.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = 0; i < varied.size() && i < 2; ++i) gRows.push_back(varied[i].second);
}

void ORV_CDECL recEndPlot() {
  if (gRec.driver == Driver::RASTER) keepRows();
  recordCall(schedule::OP_END_PLOT, noArgs, [] {
    if (gRec.driver == Driver::PEN) {
      penplot::endPlot();
    } else {
      rasterjet::endPlot();
    }
  });
}

void ORV_CDECL recSelectPen(std::int32_t pen) {
  recordCall(
      schedule::OP_SELECT_PEN, [&](Writer& w) { w.u32(static_cast<std::uint32_t>(pen)); },
      [&] {
        if (gRec.driver == Driver::PEN) {
          penplot::selectPen(pen);
        } else {
          rasterjet::selectPen(pen);
        }
      });
}

void ORV_CDECL recMoveTo(const PlotPoint* point) {
  recordCall(
      schedule::OP_MOVE_TO, [&](Writer& w) { w.point(*point); }, [&] { penplot::moveTo(point); });
}

void ORV_CDECL recPenUp() {
  recordCall(schedule::OP_PEN_UP, noArgs, [] { penplot::penUp(); });
}

void ORV_CDECL recDrawLineString(const PointList* list) {
  if (gRec.driver == Driver::PEN) {
    recordCall(
        schedule::OP_DRAW_LINE_STRING,
        [&](Writer& w) {
          w.pointList(list->points,
                      static_cast<std::size_t>(std::min(list->count, schedule::kMaxListedPoints)));
        },
        [&] { penplot::drawLineString(list); });
    return;
  }
  std::vector<PlotPoint> points = scaledPoints(list);
  const PointList small{static_cast<std::int32_t>(points.size()), points.data()};
  recordCall(
      schedule::OP_DRAW_LINE_STRING, [&](Writer& w) { w.pointList(points.data(), points.size()); },
      [&] { rasterjet::drawLineString(&small); });
}

void ORV_CDECL recSetLineWeight(std::int32_t weight) {
  const std::int32_t w = gRec.scale > 1.0 ? std::max(1, scaled(weight)) : weight;
  recordCall(
      schedule::OP_SET_LINE_WEIGHT, [&](Writer& out) { out.u32(static_cast<std::uint32_t>(w)); },
      [&] { rasterjet::setLineWeight(w); });
}

void ORV_CDECL recDrawPoints(const PointList* list) {
  std::vector<PlotPoint> points = scaledPoints(list);
  const PointList small{static_cast<std::int32_t>(points.size()), points.data()};
  recordCall(
      schedule::OP_DRAW_POINTS, [&](Writer& w) { w.pointList(points.data(), points.size()); },
      [&] { rasterjet::drawPoints(&small); });
}

void installRecorder(Driver driver) {
  orvHost_reset();
  orvHost_setTracing(1);
  gRec = Recorder{};
  gRec.driver = driver;
  gRec.recorded.assign(sizeof(PlotStat), 0);
  PlotDriverEntries& slots = record()->driverEntries;
  slots.beginPlot = &recBeginPlot;
  slots.endPlot = &recEndPlot;
  slots.selectPen = &recSelectPen;
  slots.drawLineString = &recDrawLineString;
  if (driver == Driver::PEN) {
    slots.moveTo = &recMoveTo;
    slots.penUp = &recPenUp;
  } else {
    slots.setLineWeight = &recSetLineWeight;
    slots.drawPoints = &recDrawPoints;
    rasterjet::pageState() = rasterjet::RasterPage{};
    rasterjet::installRasterServices(orvHost_rasterServices());
  }
  slots.driverFlags = 1;
  recordDriverWrites();
  // The installation writes the entry block: the schedule's record has the driver's own.
}

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Plays `text` into the recorder and writes the schedule and the driver's output.
void playInto(Driver driver, const std::string& name, const std::string& text,
              const fs::path& corpus) {
  installRecorder(driver);
  gRows.clear();
  orvhost::JournalPlayer player(name);
  std::istringstream in(text);
  std::string error;
  player.play(in, error);  // a journal test that must fail stops where it fails
  if (driver == Driver::RASTER && rasterjet::pageState().pageBits != nullptr) rasterjet::endPlot();
  std::uint32_t size = 0;
  const std::uint8_t* output = orvHost_output(&size);
  const std::vector<std::uint8_t> written(output, output + size);
  const bool pen = driver == Driver::PEN;
  writeFile(corpus / (pen ? "penplot" : "rasterjet") / ("seed-" + name), gRec.out.bytes);
  if (!written.empty()) {
    writeFile(corpus / (pen ? "plotstream" : "pcljob") / ("seed-" + name), written);
  }
  for (std::size_t i = 0; i < gRows.size(); ++i) {
    writeFile(corpus / "encoder" / ("seed-" + name + "-" + std::to_string(i)), gRows[i]);
  }
}

// The encoder's edges, in its run form (first byte 0x00, then pairs of count - 1 and byte):
// the rows of the encoder's documented cases and runs around the 256-byte limit.
void writeEdgeRows(const fs::path& corpus) {
  const std::vector<std::vector<std::uint8_t>> rows = {
      {0x00},                                      // empty
      {0x00, 0x00, 0xAB},                          // AB
      {0x00, 0x01, 0x01, 0x00, 0x02},              // 01 01 02
      {0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03},  // 01 02 03
      {0x00, 0xFE, 0x00},                          // 255 x 00
      {0x00, 0xFF, 0x00},                          // 256 x 00
      {0x00, 0xFF, 0x00, 0x00, 0x00},              // 257 x 00
      {0x00, 0xFF, 0x00, 0x2B, 0x00},              // 300 x 00
      {0x00, 0xFF, 0x07, 0xFF, 0x07},              // 512 x 07
      {0x00, 0x0F, 0x11, 0x00, 0x22, 0x10, 0x11},  // a run of 16, one byte, a run of 17
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    writeFile(corpus / "encoder" / ("seed-edge-" + std::to_string(i)), rows[i]);
  }
}

// A sample for the raster driver: without the pen plotter's moves, pen-ups and checks (but
// with the checks of a beginPlot's status, which a refused page needs).
std::string forRaster(const std::string& text) {
  std::istringstream in(text);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    std::string second;
    words >> first >> second;
    if (first == "moveTo" || first == "penUp" || (first == "expect" && second != "status")) {
      continue;
    }
    kept += line + "\n";
  }
  return kept;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fuzz_seeds CORPUS_DIR JOURNAL...\n");
    return 2;
  }
  const fs::path corpus = argv[1];
  writeEdgeRows(corpus);
  for (int i = 2; i < argc; ++i) {
    const fs::path path = argv[i];
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    const std::string name = path.stem().string();
    writeFile(corpus / "journal" / ("seed-" + name),
              std::vector<std::uint8_t>(text.begin(), text.end()));
    const bool penOnly = name.rfind("pen_", 0) == 0;
    const bool rasterOnly = name.rfind("raster_", 0) == 0;
    if (!rasterOnly) playInto(Driver::PEN, name, text, corpus);
    if (rasterOnly) playInto(Driver::RASTER, name, text, corpus);
    if (!penOnly && !rasterOnly) {
      for (int mode = 80; mode <= 85; ++mode) {
        const std::string raster = "set rasterModeCode " + std::to_string(mode) +
                                   "\nset dotSize 0.5\nsetLineWeight 3\n" + forRaster(text);
        playInto(Driver::RASTER, name + "-mode" + std::to_string(mode), raster, corpus);
      }
    }
  }
  return 0;
}
