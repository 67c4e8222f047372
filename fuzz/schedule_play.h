// A schedule (call_schedule.h) played through a driver target: its operations in turn, each
// with its arguments read from the input, handed to the target's calls of the driver's slots;
// the host's own actions (the record changed, an allocation refused, the fill byte of new
// blocks) are made here. A slot that the driver leaves empty has a null call: the host does not
// call it, but its arguments are read all the same, so that one schedule means the same host
// calls to either driver.
#pragma once

#include <cstddef>
#include <cstdint>

#include "call_schedule.h"

namespace schedule {

struct DriverCalls {
  void (*initialize)(Reader& in);  // reads its arguments itself
  void (*install)(std::uint32_t hostValue, bool withServices);
  void (*beginPlot)();
  void (*endPlot)();
  void (*selectPen)(std::int32_t pen);
  void (*moveTo)(PlotPoint point);
  // False: the call would take the input past its budget; the input ends there, uncalled.
  bool (*drawLineString)(const PointBlock& block);
  void (*penUp)();
  void (*setLineWeight)(std::int32_t weight);
  bool (*drawPoints)(const PointBlock& block);  // false as drawLineString
  void (*emptyRasterizer)(bool empty);          // OP_SERVICES
  bool (*withinBudget)();                       // asked before each operation; null: always
};

// Plays the whole input, or up to the operation that the budget stops.
void play(const std::uint8_t* data, std::size_t size, const DriverCalls& calls);

}  // namespace schedule
