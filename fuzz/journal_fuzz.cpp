// Fuzz target `journal`: orvhost's journal player on arbitrary bytes, against the stand-in host
// library, with slots of this target's own in place of a driver: once with the pen plotter's
// six slots filled and once with the raster driver's.
//
// A journal either plays to its end or stops with a message that names the journal and the
// line ("NAME:LINE: ..."). The slots check what the player passes them (a writable status
// address, a point, a list of `count` readable points, at least one for drawLineString), and
// the player writes nothing into PlotStat but the fields that `set` names. Time and memory
// grow with the journal's length only.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "call_schedule.h"
#include "fuzz_check.h"
#include "journal.h"
#include "orvanta_control.h"

using fuzzcheck::require;

namespace {

std::int64_t gChecksum = 0;  // keeps the reads of the points from being left out
std::int32_t gBegins = 0;

void readPoints(const PointList* list, const char* slot, std::int32_t least) {
  require(list != nullptr, "%s without a list", slot);
  require(list->count >= least, "%s with %d points", slot, list->count);
  require(list->count == 0 || list->points != nullptr, "%s: %d points at null", slot, list->count);
  for (std::int32_t i = 0; i < list->count; ++i) gChecksum += list->points[i].x ^ list->points[i].y;
}

std::int32_t ORV_CDECL stubBeginPlot(std::int32_t* hostValue) {
  require(hostValue != nullptr, "beginPlot without an address");
  *hostValue = 2;
  return ++gBegins % 2 == 0 ? 0x8000 : 0;
}
void ORV_CDECL stubEndPlot() {}
void ORV_CDECL stubSelectPen(std::int32_t pen) {
  gChecksum += pen;
}
void ORV_CDECL stubMoveTo(const PlotPoint* point) {
  require(point != nullptr, "moveTo without a point");
  gChecksum += point->x ^ point->y;
}
void ORV_CDECL stubDrawLineString(const PointList* list) {
  readPoints(list, "drawLineString", 1);
}
void ORV_CDECL stubPenUp() {}
void ORV_CDECL stubSetLineWeight(std::int32_t weight) {
  gChecksum += weight;
}
void ORV_CDECL stubDrawPoints(const PointList* list) {
  readPoints(list, "drawPoints", 0);
}

void installStubs(bool penPlotter) {
  orvHost_reset();
  PlotDriverEntries& slots = orvHost_plotStat()->driverEntries;
  slots.beginPlot = &stubBeginPlot;
  slots.endPlot = &stubEndPlot;
  slots.selectPen = &stubSelectPen;
  slots.drawLineString = &stubDrawLineString;
  if (penPlotter) {
    slots.moveTo = &stubMoveTo;
    slots.penUp = &stubPenUp;
  } else {
    slots.setLineWeight = &stubSetLineWeight;
    slots.drawPoints = &stubDrawPoints;
  }
  slots.driverFlags = 1;
}

// The bytes of the record outside the fields that `set` may write must be as they were.
void requireOnlyFieldsWritten(const PlotStat& before) {
  PlotStat masked;
  std::memcpy(&masked, orvHost_plotStat(), sizeof masked);
  auto* bytes = reinterpret_cast<std::uint8_t*>(&masked);
  const auto* was = reinterpret_cast<const std::uint8_t*>(&before);
  for (std::size_t i = 0; i < schedule::kFieldCount; ++i) {
    const schedule::Field& f = schedule::kFields[i];
    const std::size_t width = f.type == schedule::FieldType::I16   ? 2
                              : f.type == schedule::FieldType::F64 ? 8
                                                                   : 4;
    std::memcpy(bytes + f.offset, was + f.offset, width);
  }
  for (std::size_t i = 0; i < sizeof masked; ++i) {
    if (bytes[i] != was[i]) {
      require(false, "the journal player wrote PlotStat byte 0x%zX, which no field holds", i);
    }
  }
}

void play(const std::uint8_t* data, std::size_t size, bool penPlotter) {
  installStubs(penPlotter);
  PlotStat before;
  std::memcpy(&before, orvHost_plotStat(), sizeof before);
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  orvhost::JournalPlayer player("fuzz");
  std::string error;
  if (!player.play(in, error)) {
    // "fuzz:LINE: what", LINE counted from 1 and within the journal.
    require(error.rfind("fuzz:", 0) == 0, "message without the journal's name: %s", error.c_str());
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    char* end = nullptr;
    const unsigned long line = std::strtoul(error.c_str() + 5, &end, 10);
    require(end != error.c_str() + 5 && std::strncmp(end, ": ", 2) == 0 && end[2] != '\0',
            "message without a line and a text: %s", error.c_str());
    require(line >= 1 && line <= lines + 1, "message names line %lu of %zu: %s", line, lines + 1,
            error.c_str());
  }
  requireOnlyFieldsWritten(before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  play(data, size, true);
  play(data, size, false);
  orvHost_reset();
  return 0;
}
