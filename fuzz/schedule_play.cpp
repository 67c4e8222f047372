/*
 * Decodes the input one operation at a time: a byte picks the case, which reads its arguments from
 * the same reader, then changes host state or calls the target. The record and host settings
 * persist between operations, so earlier ones shape later calls. Play ends when the input runs
 * out, withinBudget refuses, or a drawing call returns false.
 */
#include "schedule_play.h"

#include "fuzz_host.h"
#include "host_services.h"

namespace schedule {

void play(const std::uint8_t* data, std::size_t size, const DriverCalls& calls) {
  Reader in(data, size);
  PointBlock block;
  PlotStat& record = *plotStatP;
  while (!in.done() && (calls.withinBudget == nullptr || calls.withinBudget())) {
    // The remainder folds any byte into 0 to OP_COUNT - 1, so altered input still decodes.
    switch (in.u8() % OP_COUNT) {
      case OP_INITIALIZE:
        calls.initialize(in);
        break;
      case OP_INSTALL: {
        // Read in its own statement because C++ does not fix the order in which call arguments are
        // evaluated; the four bytes must come before the flag byte.
        const std::uint32_t hostValue = in.u32();
        calls.install(hostValue, (in.u8() & 1) == 0);
        break;
      }
      case OP_SET_FIELD:
        setField(in, record);
        break;
      case OP_PATCH:
        patch(in, record);
        break;
      case OP_SET_PAGE:
        setPage(in, record);
        break;
      case OP_BEGIN_PLOT:
        calls.beginPlot();
        break;
      case OP_END_PLOT:
        calls.endPlot();
        break;
      case OP_SELECT_PEN:
        calls.selectPen(in.i32());
        break;
      case OP_MOVE_TO: {
        const PlotPoint point = in.point();
        if (calls.moveTo != nullptr) calls.moveTo(point);
        break;
      }
      case OP_DRAW_LINE_STRING:
        in.pointList(block);
        if (calls.drawLineString != nullptr && !calls.drawLineString(block)) return;
        break;
      case OP_PEN_UP:
        if (calls.penUp != nullptr) calls.penUp();
        break;
      case OP_SET_LINE_WEIGHT: {
        const std::int32_t weight = in.i32();
        if (calls.setLineWeight != nullptr) calls.setLineWeight(weight);
        break;
      }
      case OP_DRAW_POINTS:
        in.pointList(block);
        if (calls.drawPoints != nullptr && !calls.drawPoints(block)) return;
        break;
      case OP_FAIL_ALLOC:
        // Set ahead of the call it is meant for: the seed recorder writes k here when that call's
        // k-th allocation was refused.
        fuzzhost::host().refuseIn = in.u8();
        break;
      case OP_SERVICES: {
        const bool empty = (in.u8() & 1) != 0;
        if (calls.emptyRasterizer != nullptr) calls.emptyRasterizer(empty);
        break;
      }
      case OP_FILL_BYTE:
        fuzzhost::host().fillByte = in.u8();
        break;
      default:
        break;
    }
  }
}

}  // namespace schedule
