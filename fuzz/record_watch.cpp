/*
 * Cuts the record at its writable fields and compares each piece the caller has not excused with
 * the copy taken at construction.
 */
#include "record_watch.h"

#include <cstdint>
#include <cstring>

#include "fuzz_check.h"

namespace recordwatch {

RecordWatch::RecordWatch(const PlotStat& record, const char* call) : record_(record), call_(call) {
  // Raw bytes, because the comparison covers padding too, which a plain assignment need not copy.
  std::memcpy(&before_, &record, sizeof before_);
}

void RecordWatch::requireSame(std::size_t from, std::size_t to) const {
  const auto* now = reinterpret_cast<const std::uint8_t*>(&record_);
  const auto* was = reinterpret_cast<const std::uint8_t*>(&before_);
  if (std::memcmp(now + from, was + from, to - from) == 0) return;
  for (std::size_t i = from; i < to; ++i) {
    fuzzcheck::require(now[i] == was[i], "%s: wrote PlotStat byte 0x%zX, 0x%02X to 0x%02X", call_,
                       i, was[i], now[i]);
  }
}

void RecordWatch::requireUnchangedBut(unsigned writable) const {
  constexpr std::size_t penX = offsetof(PlotStat, penX);  // penY follows
  constexpr std::size_t penIsDown = offsetof(PlotStat, penIsDown);
  constexpr std::size_t currentPen = offsetof(PlotStat, currentPen);
  constexpr std::size_t entries = offsetof(PlotStat, driverEntries);
  // The ranges abut in declaration order, so no byte between the fields goes unchecked; with the
  // fields reordered, to - from could wrap to a huge length.
  requireSame(0, penX);
  if ((writable & WRITES_POSITION) == 0) requireSame(penX, penX + 8);
  requireSame(penX + 8, penIsDown);
  if ((writable & WRITES_PEN_STATE) == 0) requireSame(penIsDown, penIsDown + 4);
  requireSame(penIsDown + 4, currentPen);
  if ((writable & WRITES_CURRENT_PEN) == 0) requireSame(currentPen, currentPen + 2);
  requireSame(currentPen + 2, entries);
  // Runs to the end of the record, so WRITES_ENTRIES also excuses whatever follows driverEntries.
  if ((writable & WRITES_ENTRIES) == 0) requireSame(entries, sizeof(PlotStat));
}

}  // namespace recordwatch
