// The driver targets' check of what a call wrote into the host's PlotStat record: a copy of the
// record before the call, compared after it with every byte that the call may not write.
#pragma once

#include <cstddef>

#include "host_records.h"

namespace recordwatch {

// The fields a call may write; every other byte of the record must stay as it was.
enum Writable : unsigned {
  WRITES_NOTHING = 0,
  WRITES_POSITION = 1,     // penX, penY
  WRITES_PEN_STATE = 2,    // penIsDown
  WRITES_CURRENT_PEN = 4,  // currentPen
  WRITES_ENTRIES = 8,      // driverEntries with driverFlags
};

class RecordWatch {
 public:
  // Copies `record` as it is now; `call` names the call in messages.
  RecordWatch(const PlotStat& record, const char* call);
  const PlotStat& before() const { return before_; }
  // Aborts, naming the first byte, if the record changed outside the fields of `writable`.
  void requireUnchangedBut(unsigned writable) const;

 private:
  void requireSame(std::size_t from, std::size_t to) const;

  const PlotStat& record_;
  const char* call_;
  PlotStat before_;
};

}  // namespace recordwatch
