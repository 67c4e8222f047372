// Fuzz target `rasterjet`: the colour raster driver's exports and slots, called as a schedule of
// host calls (call_schedule.h) chooses: pages from 1 dot a side to the host's block limit (and
// beyond it, refused), every raster mode code, refusals of any allocation, new blocks full of a
// chosen byte, the rasteriser's slot emptied, and the PlotStat record set to anything between
// calls.
//
// Beside the driver the target keeps a shadow page, made and drawn as the driver's documented
// rules say, with the same reference rasteriser. It checks:
// - beginPlot's status and store, the block it asks for (its size, and none for a page that
//   cannot be held), and that a held page is given back before the next;
// - every rasteriser call of a drawing slot, in order: the points passed through (or the
//   stroke of each point), the page extent, the plane, the bytes a row, the pixel size, the
//   value and the width;
// - the job of endPlot, call by call: every command and every block of row data in a write of
//   its own, byte for byte what the shadow page makes (rows run-length encoded by the plain
//   reference loop); and the job read back by pclview's reader, pixel for pixel the shadow
//   page; no rows when the scratch buffer is refused; nothing at all without a page;
// - PlotStat written only in currentPen (selectPen) and the entry block (installation); nothing
//   written before endPlot; every block given back, and none freed twice or unknown.
//
// The host gives blocks of at most kBlockLimit bytes (256 KiB: pages of up to 724 x 724 dots in
// colour modes 1 and 3 and 836 x 836 in mode 2, or strips of one dot by some 500,000); larger
// pages are refused as a host out of memory refuses them. A drawing call costs the rasteriser up
// to one pass over the page's rows for each segment and plane, so an input stops before the call
// that would take its rasteriser work past kMaxRasterRows rows, to run in bounded time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "call_schedule.h"
#include "fuzz_check.h"
#include "fuzz_host.h"
#include "host_services.h"
#include "pcl_job.h"
#include "plot_driver.h"
#include "raster_slots.h"
#include "rasterizer.h"
#include "record_watch.h"
#include "run_length.h"
#include "schedule_play.h"

using fuzzcheck::require;
using namespace recordwatch;

namespace {

constexpr std::uint32_t kBlockLimit = 1u << 18;
constexpr std::int64_t kMaxRasterRows = std::int64_t{1} << 24;
constexpr std::int64_t kMaxBlock = 0x7FFFFFFF;
constexpr double kUnitFactors[] = {0.0, 0.0254, 0.254, 2.54, 25.4, 1.0 / 12.0, 1.0};

PlotStat& stat() {
  return *plotStatP;
}

// One rasteriser call, as the driver made it or as the shadow expects it.
struct RasterCall {
  const PlotPoint* pointsAddress;  // the list's own address for line strings, else null
  std::int32_t count;
  std::vector<PlotPoint> points;
  RasterBounds bounds;
  std::int64_t planeOffset;  // from the page block
  std::int32_t bytesPerRow;
  std::int32_t bitsPerPixel;
  std::int32_t reserved;
  std::int32_t value;
  std::int32_t width;
};

// The page as the driver's rules make it, drawn with the reference rasteriser.
struct ShadowPage {
  // Kept from page to page, as the driver keeps them.
  std::int32_t colorMode = 2;
  bool compressRows = true;
  double dotScale = 0.0;
  std::int32_t colorIndex = 0;
  std::int32_t lineWeight = 0;
  // The page held, if any.
  bool held = false;
  const std::uint8_t* block = nullptr;  // the driver's
  RasterBounds bounds{0, 0, 0, 0};
  std::int32_t bytesPerRow = 0;
  std::int32_t planeCount = 0;
  std::int64_t planeSize = 0;
  std::vector<std::uint8_t> bits;  // planeCount planes of planeSize bytes
};

ShadowPage gShadow;
std::int64_t gRasterRows = 0;  // the rasteriser's work so far in this input, at most

// Adds the most rows that a drawing call of `segments` segments can make the rasteriser visit
// (once for the driver, once for the shadow); false when that passes the input's budget.
bool rasterBudget(std::int64_t segments) {
  if (!gShadow.held) return true;
  const std::int64_t rows = std::int64_t{gShadow.bounds.yMax} + 1;
  gRasterRows += 2 * std::max<std::int64_t>(segments, 1) * 3 * rows;
  return gRasterRows <= kMaxRasterRows;
}
RasterServices gServices{};
bool gServicesInstalled = false;
PlotDriverEntries gSlots;
std::vector<RasterCall> gCalls;  // the rasteriser calls of the slot call in progress

std::int32_t ORV_CDECL fuzzRasterize(const PlotPoint* points, std::int32_t count,
                                     const RasterBounds* bounds, std::uint8_t* plane,
                                     std::int32_t bytesPerRow, std::int32_t bitsPerPixel,
                                     std::int32_t reserved, std::int32_t value,
                                     std::int32_t width) {
  require(bounds != nullptr, "rasterizeLineString without bounds");
  RasterCall call{points,      count,        {},       *bounds, -1,
                  bytesPerRow, bitsPerPixel, reserved, value,   width};
  if (points != nullptr && count > 0) call.points.assign(points, points + count);
  const fuzzhost::Host::Block* block = fuzzhost::host().blockHolding(plane, 1);
  require(block != nullptr, "rasterizeLineString into %p, outside every live block",
          static_cast<void*>(plane));
  require(block->address == gShadow.block, "rasterizeLineString into a block that is not the page");
  call.planeOffset = plane - static_cast<const std::uint8_t*>(block->address);
  gCalls.push_back(std::move(call));
  return orvhost::rasterizeLineString(points, count, bounds, plane, bytesPerRow, bitsPerPixel,
                                      reserved, value, width);
}

PlotDriverEntries expectedEntries() {
  PlotDriverEntries e{};
  e.beginPlot = &rasterjet::beginPlot;
  e.endPlot = &rasterjet::endPlot;
  e.selectPen = &rasterjet::selectPen;
  e.drawLineString = &rasterjet::drawLineString;
  e.setLineWeight = &rasterjet::setLineWeight;
  e.drawPoints = &rasterjet::drawPoints;
  e.driverFlags = 1;
  return e;
}

// The host call in progress: the record before it and the counters of the host.
class Call {
 public:
  explicit Call(const char* name)
      : name_(name),
        watch_(stat(), name),
        allocations_(fuzzhost::host().allocations),
        frees_(fuzzhost::host().frees),
        errors_(fuzzhost::host().errors.size()) {
    fuzzhost::clearWrites();
    gCalls.clear();
  }
  const char* name() const { return name_; }
  const PlotStat& before() const { return watch_.before(); }
  std::int32_t allocations() const { return fuzzhost::host().allocations - allocations_; }
  std::int32_t frees() const { return fuzzhost::host().frees - frees_; }

  void finish(unsigned writable, std::size_t messages = 0) {
    require(fuzzhost::host().errors.size() - errors_ == messages,
            "%s: %zu messages shown where %zu belong", name_,
            fuzzhost::host().errors.size() - errors_, messages);
    require(fuzzhost::host().otherBeeps == 0 && fuzzhost::host().beeps == 0, "%s: a beep", name_);
    watch_.requireUnchangedBut(writable);
  }
  void requireNoWrites() const {
    require(fuzzhost::host().pieceCount() == 0, "%s wrote %zu pieces", name_,
            fuzzhost::host().pieceCount());
  }

 private:
  const char* name_;
  RecordWatch watch_;
  std::int32_t allocations_;
  std::int32_t frees_;
  std::size_t errors_;
};

void callInitialize(schedule::Reader& in) {
  const std::uint32_t a = in.u32();
  const std::uint32_t b = in.u32();
  const std::uint32_t c = in.u32();
  const std::uint32_t version = in.u32();
  Call call("initialize");
  const std::int32_t result = initialize(a, b, c, version);
  const bool accepted = version == 0x550;
  require(result == (accepted ? 0 : -1), "initialize(0x%X) returned %d", version, result);
  call.requireNoWrites();
  call.finish(WRITES_NOTHING, accepted ? 0 : 1);
  if (!accepted) {
    const std::string& shown = fuzzhost::host().errors.back();
    require(shown == "rasterjet: version of this DLM must be 0x550.",
            "initialize(0x%X) showed \"%s\"", version, shown.c_str());
  }
}

void callInstall(std::uint32_t hostValue, bool withServices) {
  Call call("plotDriver_initialize");
  const std::int32_t result = plotDriver_initialize(hostValue, withServices ? &gServices : nullptr);
  require(result == 0, "plotDriver_initialize returned %d", result);
  const PlotDriverEntries expected = expectedEntries();
  require(std::memcmp(&stat().driverEntries, &expected, sizeof expected) == 0,
          "plotDriver_initialize installed another block (driverFlags 0x%X)",
          stat().driverEntries.driverFlags);
  call.requireNoWrites();
  require(call.allocations() == 0, "plotDriver_initialize asked for memory");
  call.finish(WRITES_ENTRIES);
  gServicesInstalled = withServices;
}

// The page that the record describes, by the driver's documented rules; false when it cannot
// be held. Sets the mode, the compression and dotScale in any case.
bool shadowSize(const PlotStat& r, ShadowPage& page, std::int64_t& blockSize) {
  const std::int32_t units = r.unitsCode;
  const double factor = units >= 0 && units <= 6 ? kUnitFactors[units] : 0.0;
  page.dotScale = factor / (r.stepSizeX * 2.54);
  const std::int32_t code = r.rasterModeCode;
  page.colorMode = code == 82 || code == 83 ? 1 : code == 84 || code == 85 ? 3 : 2;
  page.compressRows = code >= 80 && code <= 85 && code % 2 == 0;
  const std::int32_t index = r.paperIndex;
  if (index < 0 || index >= kPaperSizeCount) return false;
  // Steps of a positive, finite length; each side trunc(size / step + 0.5) + 1 dots, at least
  // one (a sheet of under half a step is one dot) and within an int32.
  const double maxStep = std::numeric_limits<double>::max();
  if (!(r.stepSizeX > 0.0 && r.stepSizeX <= maxStep && r.stepSizeY > 0.0 &&
        r.stepSizeY <= maxStep)) {
    return false;
  }
  const double xs = r.paperSizes[index].width / r.stepSizeX + 0.5;
  const double ys = r.paperSizes[index].height / r.stepSizeY + 0.5;
  if (!(xs > -1.0 && xs < 2147483647.0 && ys > -1.0 && ys < 2147483647.0)) return false;
  page.bounds = {0, 0, static_cast<std::int32_t>(xs), static_cast<std::int32_t>(ys)};
  const std::int64_t w = std::int64_t{page.bounds.xMax} + 1;
  const std::int64_t h = std::int64_t{page.bounds.yMax} + 1;
  const std::int64_t bytesPerRow = page.colorMode == 1 ? (w + 1) / 2 : (w + 7) / 8;
  page.planeCount = page.colorMode == 1 ? 1 : page.colorMode == 3 ? 4 : 3;
  page.planeSize = bytesPerRow * h;
  blockSize = page.planeCount * page.planeSize;
  if (page.planeSize > kMaxBlock || blockSize > kMaxBlock) return false;
  page.bytesPerRow = static_cast<std::int32_t>(bytesPerRow);
  return true;
}

void callBeginPlot() {
  Call call("beginPlot");
  const bool wasHeld = gShadow.held;
  const void* oldBlock = gShadow.block;
  std::int32_t hostValue = 0x5A5A5A5A;
  const std::int32_t status = gSlots.beginPlot(&hostValue);
  require(hostValue == 2, "beginPlot stored %d", hostValue);
  call.requireNoWrites();
  require(call.frees() == (wasHeld ? 1 : 0), "beginPlot freed %d blocks with %s page held",
          call.frees(), wasHeld ? "a" : "no");
  require(!wasHeld || fuzzhost::host().blockHolding(oldBlock, 1) == nullptr,
          "beginPlot kept the page held before");
  gShadow.held = false;
  gShadow.block = nullptr;
  std::int64_t blockSize = 0;
  const bool fits = shadowSize(call.before(), gShadow, blockSize);
  const fuzzhost::Host& h = fuzzhost::host();
  if (!fits) {
    require(status == 0x8000 && call.allocations() == 0,
            "beginPlot of a page that cannot be held: status 0x%X, %d allocations", status,
            call.allocations());
  } else {
    require(call.allocations() == 1, "beginPlot made %d allocations", call.allocations());
    require(h.lastRequest == blockSize, "beginPlot asked for %u bytes for a page of %lld",
            h.lastRequest, static_cast<long long>(blockSize));
    const bool given = h.lastResult != nullptr;
    require(status == (given ? 0 : 0x8000), "beginPlot: status 0x%X with%s its block", status,
            given ? "" : "out");
    if (given) {
      gShadow.held = true;
      gShadow.block = static_cast<const std::uint8_t*>(h.lastResult);
      gShadow.bits.assign(static_cast<std::size_t>(blockSize), gShadow.colorMode == 1 ? 0x77 : 0);
    }
  }
  call.finish(WRITES_NOTHING);
}

// The rasteriser calls that the plane dispatch makes for these points, drawn into the shadow.
void expectDispatch(std::vector<RasterCall>& expected, const PlotPoint* address, std::int32_t count,
                    const PlotPoint* points, std::int32_t width) {
  const ShadowPage& s = gShadow;
  if (!s.held || !gServicesInstalled || gServices.rasterizeLineString == nullptr) return;
  std::vector<std::int32_t> planes;
  std::int32_t bitsPerPixel = 1;
  std::int32_t value = 1;
  if (s.colorMode == 1) {
    planes = {0};
    bitsPerPixel = 4;
    value = s.colorIndex;
  } else if (s.colorMode == 3 && s.colorIndex == 7) {
    planes = {3};
  } else {
    for (std::int32_t bit = 0; bit < 3; ++bit) {
      if ((s.colorIndex & (1 << bit)) != 0) planes.push_back(bit);
    }
  }
  for (const std::int32_t p : planes) {
    RasterCall call{address,       count,        {}, s.bounds, p * s.planeSize,
                    s.bytesPerRow, bitsPerPixel, 0,  value,    width};
    if (points != nullptr && count > 0) call.points.assign(points, points + count);
    expected.push_back(call);
    orvhost::rasterizeLineString(points, count, &s.bounds, gShadow.bits.data() + p * s.planeSize,
                                 s.bytesPerRow, bitsPerPixel, 0, value, width);
  }
}

void requireCalls(const char* slot, const std::vector<RasterCall>& expected) {
  require(gCalls.size() == expected.size(), "%s: %zu rasteriser calls where %zu belong", slot,
          gCalls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const RasterCall& a = gCalls[i];
    const RasterCall& e = expected[i];
    require(e.pointsAddress == nullptr || a.pointsAddress == e.pointsAddress,
            "%s: call %zu: points at %p, not the list's own %p", slot, i,
            static_cast<const void*>(a.pointsAddress), static_cast<const void*>(e.pointsAddress));
    require(a.count == e.count && a.points.size() == e.points.size(),
            "%s: call %zu: %d points where %d belong", slot, i, a.count, e.count);
    for (std::size_t k = 0; k < e.points.size(); ++k) {
      require(a.points[k].x == e.points[k].x && a.points[k].y == e.points[k].y,
              "%s: call %zu: point %zu is %d,%d where %d,%d belongs", slot, i, k, a.points[k].x,
              a.points[k].y, e.points[k].x, e.points[k].y);
    }
    require(std::memcmp(&a.bounds, &e.bounds, sizeof a.bounds) == 0,
            "%s: call %zu: bounds %d,%d,%d,%d where %d,%d,%d,%d belong", slot, i, a.bounds.xMin,
            a.bounds.yMin, a.bounds.xMax, a.bounds.yMax, e.bounds.xMin, e.bounds.yMin,
            e.bounds.xMax, e.bounds.yMax);
    require(a.planeOffset == e.planeOffset, "%s: call %zu: plane at +%lld where +%lld belongs",
            slot, i, static_cast<long long>(a.planeOffset), static_cast<long long>(e.planeOffset));
    require(a.bytesPerRow == e.bytesPerRow && a.bitsPerPixel == e.bitsPerPixel && a.reserved == 0 &&
                a.value == e.value && a.width == e.width,
            "%s: call %zu: bytesPerRow %d bpp %d reserved %d value %d width %d where %d %d 0 %d "
            "%d belong",
            slot, i, a.bytesPerRow, a.bitsPerPixel, a.reserved, a.value, a.width, e.bytesPerRow,
            e.bitsPerPixel, e.value, e.width);
  }
}

void callSelectPen(std::int32_t pen) {
  Call call("selectPen");
  gSlots.selectPen(pen);
  require(stat().currentPen == static_cast<std::int16_t>(pen), "selectPen(%d): currentPen %d", pen,
          stat().currentPen);
  gShadow.colorIndex = gShadow.colorMode == 1 ? 7 - (pen & 7) : pen & 7;
  call.requireNoWrites();
  call.finish(WRITES_CURRENT_PEN);
}

void callSetLineWeight(std::int32_t weight) {
  Call call("setLineWeight");
  gSlots.setLineWeight(weight);
  gShadow.lineWeight = weight;
  call.requireNoWrites();
  call.finish(WRITES_NOTHING);
}

void callDrawLineString(const schedule::PointBlock& block) {
  Call call("drawLineString");
  gSlots.drawLineString(&block.list);
  std::vector<RasterCall> expected;
  expectDispatch(expected, block.list.points, block.list.count, block.list.points,
                 gShadow.lineWeight);
  requireCalls("drawLineString", expected);
  call.requireNoWrites();
  require(call.allocations() == 0, "drawLineString asked for memory");
  call.finish(WRITES_NOTHING);
}

void callDrawPoints(const schedule::PointBlock& block) {
  Call call("drawPoints");
  gSlots.drawPoints(&block.list);
  std::vector<RasterCall> expected;
  const double half = call.before().dotSize * gShadow.dotScale / 2.0;
  // The mark's width 2h must be an int32.
  const bool drawable =
      std::isfinite(half) && std::trunc(half) >= -1073741824.0 && std::trunc(half) <= 1073741823.0;
  if (gShadow.held && drawable && block.list.points != nullptr) {
    const auto h = static_cast<std::int64_t>(half);
    for (std::int32_t i = 0; i < block.list.count; ++i) {
      const PlotPoint p = block.copy[static_cast<std::size_t>(i)];
      const std::int64_t left = p.x - h;
      const std::int64_t right = p.x + h;
      const std::int64_t y = p.y + h;
      auto fits = [](std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
      if (!fits(left) || !fits(right) || !fits(y)) continue;
      const PlotPoint stroke[2] = {
          {static_cast<std::int32_t>(left), static_cast<std::int32_t>(y)},
          {static_cast<std::int32_t>(right), static_cast<std::int32_t>(y)}};
      expectDispatch(expected, nullptr, 2, stroke, static_cast<std::int32_t>(2 * h));
    }
  }
  requireCalls("drawPoints", expected);
  call.requireNoWrites();
  require(call.allocations() == 0, "drawPoints asked for memory");
  call.finish(WRITES_NOTHING);
}

// The job of the shadow page, compared write by write with what the driver wrote.
class JobCheck {
 public:
  void expect(const std::uint8_t* data, std::size_t size) {
    const fuzzhost::Host& host = fuzzhost::host();
    require(next_ < host.pieceCount(), "endPlot: %zu writes, the job has more", host.pieceCount());
    const bool same =
        host.pieceSize(next_) == size && std::memcmp(host.pieceData(next_), data, size) == 0;
    if (!same) {
      require(false, "endPlot: write %zu is%s where%s belongs", next_,
              text(host.pieceData(next_), host.pieceSize(next_)).c_str(), text(data, size).c_str());
    }
    ++next_;
  }
  void command(const char* after) {
    char bytes[32];
    const int n = std::snprintf(bytes, sizeof bytes, "\x1B%s", after);
    expect(reinterpret_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(n));
  }
  void numberCommand(const char* group, std::int64_t value, char letter) {
    char after[32];
    std::snprintf(after, sizeof after, "%s%lld%c", group, static_cast<long long>(value), letter);
    command(after);
  }
  void finish() const {
    require(next_ == fuzzhost::host().pieceCount(), "endPlot: %zu writes where the job has %zu",
            fuzzhost::host().pieceCount(), next_);
  }

 private:
  static std::string text(const std::uint8_t* data, std::size_t size) {
    std::string t;
    for (std::size_t i = 0; i < size && i < 24; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", data[i]);
      t += hex;
    }
    return t + (size > 24 ? " ..." : "");
  }
  std::size_t next_ = 0;
};

void requireShadowJob(bool withRows) {
  const ShadowPage& s = gShadow;
  JobCheck job;
  job.command("E");
  job.command("*t300R");
  if (s.colorMode == 1) {
    static const std::uint8_t kConfigure[] = {0x1B, '*',  'v',  '6',  'W', 0x00,
                                              0x01, 0x04, 0x00, 0x00, 0x00};
    job.expect(kConfigure, sizeof kConfigure);
  } else {
    job.command(s.colorMode == 3 ? "*r-4U" : "*r-3U");
  }
  job.command("*p0x0Y");
  job.numberCommand("*r", std::int64_t{s.bounds.xMax} + 1, 'S');
  if (s.compressRows) job.command("*b1M");
  job.command("*r1A");
  if (withRows) {
    static const std::int32_t kIndexed[] = {0};
    static const std::int32_t kCmy[] = {0, 1, 2};
    static const std::int32_t kKcmy[] = {3, 0, 1, 2};
    const std::int32_t* order = s.colorMode == 1 ? kIndexed : s.colorMode == 3 ? kKcmy : kCmy;
    std::vector<std::uint8_t> encoded(2 * static_cast<std::size_t>(s.bytesPerRow));
    for (std::int32_t r = s.bounds.yMax; r >= 0; --r) {
      for (std::int32_t k = 0; k < s.planeCount; ++k) {
        const std::uint8_t* row =
            s.bits.data() + order[k] * s.planeSize + std::int64_t{r} * s.bytesPerRow;
        const char letter = k + 1 == s.planeCount ? 'W' : 'V';
        if (s.compressRows) {
          std::int32_t n = 0;
          rasterjet::rleEncodeRowPlain(row, encoded.data(), s.bytesPerRow, &n);
          job.numberCommand("*b", n, letter);
          job.expect(encoded.data(), static_cast<std::size_t>(n));
        } else {
          job.numberCommand("*b", s.bytesPerRow, letter);
          job.expect(row, static_cast<std::size_t>(s.bytesPerRow));
        }
      }
    }
  }
  job.command("*rB");
  job.command("E");
  job.finish();
}

// The job read back as pclview reads it, pixel by pixel against the shadow.
void requirePage(const std::vector<std::uint8_t>& written, bool withRows) {
  const ShadowPage& s = gShadow;
  std::vector<pclview::Page> pages;
  pclview::JobError error;
  require(pclview::readJobs(written.data(), written.size(), pages, error) && pages.size() == 1,
          "endPlot: the job does not read back (%zu pages; at %llu: %s)", pages.size(),
          static_cast<unsigned long long>(error.offset), error.message.c_str());
  const pclview::Page& page = pages[0];
  const std::int32_t w = s.bounds.xMax + 1;
  const std::int32_t h = withRows ? s.bounds.yMax + 1 : 0;
  const auto setup = static_cast<pclview::ColorMode>(s.colorMode);
  require(page.setup == setup && page.resolution == 300 && page.width == w && page.height == h &&
              page.compressedRows == (s.compressRows ? h : 0),
          "endPlot: a %s page of %d x %d at %d dpi, %d rows compressed, for a %s page of %d x %d",
          pclview::setupName(page.setup), page.width, page.height, page.resolution,
          page.compressedRows, pclview::setupName(setup), w, h);
  for (std::int32_t row = 0; row < h; ++row) {
    const std::int64_t r = s.bounds.yMax - row;  // the last row of the bitmap prints first
    for (std::int32_t x = 0; x < w; ++x) {
      std::uint8_t want = 0;
      if (s.colorMode == 1) {
        const std::uint8_t byte = s.bits[static_cast<std::size_t>(r * s.bytesPerRow + x / 2)];
        want = x % 2 == 0 ? byte >> 4 : byte & 15;
      } else {
        for (std::int32_t p = 0; p < s.planeCount; ++p) {
          const std::uint8_t byte =
              s.bits[static_cast<std::size_t>(p * s.planeSize + r * s.bytesPerRow + x / 8)];
          if ((byte >> (7 - x % 8)) & 1) want |= static_cast<std::uint8_t>(1u << p);
        }
      }
      if (page.pixel(x, row) != want) {
        require(false, "endPlot: pixel %d,%d is %u where %u belongs", x, row, page.pixel(x, row),
                want);
      }
    }
  }
}

void callEndPlot() {
  Call call("endPlot");
  const bool held = gShadow.held;
  const void* block = gShadow.block;
  gSlots.endPlot();
  const fuzzhost::Host& host = fuzzhost::host();
  if (!held) {
    call.requireNoWrites();
    require(call.allocations() == 0 && call.frees() == 0,
            "endPlot without a page: %d allocations, %d frees", call.allocations(), call.frees());
  } else {
    require(call.allocations() == 1, "endPlot made %d allocations", call.allocations());
    require(host.lastRequest == 2 * static_cast<std::uint32_t>(gShadow.bytesPerRow),
            "endPlot asked for a scratch buffer of %u bytes for rows of %d", host.lastRequest,
            gShadow.bytesPerRow);
    const bool withRows = host.lastResult != nullptr;
    require(call.frees() == (withRows ? 2 : 1), "endPlot freed %d blocks", call.frees());
    require(host.blockHolding(block, 1) == nullptr, "endPlot kept the page");
    requireShadowJob(withRows);
    requirePage(host.written, withRows);
  }
  gShadow.held = false;
  gShadow.block = nullptr;
  gShadow.colorIndex = 0;
  gShadow.lineWeight = 0;
  call.finish(WRITES_NOTHING);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzhost::beginInput(kBlockLimit);
  // The module's state as it is when loaded; the host's start: handshake and installation.
  rasterjet::pageState() = rasterjet::RasterPage{};
  gShadow = ShadowPage{};
  gRasterRows = 0;
  gServices = RasterServices{};
  gServices.rasterizeLineString = &fuzzRasterize;
  callInstall(0, true);
  gSlots = stat().driverEntries;

  schedule::DriverCalls calls{};
  calls.initialize = &callInitialize;
  calls.install = &callInstall;
  calls.beginPlot = &callBeginPlot;
  calls.endPlot = &callEndPlot;
  calls.selectPen = &callSelectPen;
  // Slots 6 and 8 (moveTo, penUp) are empty in this driver.
  calls.drawLineString = [](const schedule::PointBlock& block) {
    if (!rasterBudget(std::int64_t{block.list.count} - 1)) return false;
    callDrawLineString(block);
    return true;
  };
  calls.setLineWeight = &callSetLineWeight;
  calls.drawPoints = [](const schedule::PointBlock& block) {
    if (!rasterBudget(block.list.count)) return false;
    callDrawPoints(block);
    return true;
  };
  calls.emptyRasterizer = [](bool empty) {
    gServices.rasterizeLineString = empty ? nullptr : &fuzzRasterize;
  };
  schedule::play(data, size, calls);
  // The host ends the plot that is still open; then nothing may be left.
  if (gShadow.held) callEndPlot();
  require(fuzzhost::host().live.empty(), "%zu blocks still live after the last plot",
          fuzzhost::host().live.size());
  gShadow = ShadowPage{};
  std::vector<RasterCall>().swap(gCalls);
  fuzzhost::endInput();
  return 0;
}
