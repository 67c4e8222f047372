// The stand-in host library's state: one process-wide record, touched only from the thread that
// drives the plot (the plot drivers call back on that thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "guarded_heap.h"
#include "host_records.h"
#include "orvanta_control.h"
#include "raster_service.h"

namespace orvhost {

struct HostState {
  PlotStat plotStat{};
  RasterServices rasterServices = standinRasterServices();
  std::vector<std::uint8_t> output;
  OrvHostOutputSink outputSink = nullptr;  // while set, output goes there and is not kept
  void* outputContext = nullptr;
  std::string trace;
  bool tracing = false;
  std::int32_t failAllocIn = 0;  // calls of orvMalloc until one fails; 0: none pending
  std::int32_t beeps = 0;
  std::int32_t errors = 0;
  GuardedHeap heap;                         // behind orvMalloc and orvFree
  const std::uint8_t* lastBlock = nullptr;  // the block last obtained from orvMalloc
  std::string heapText;                     // the last text handed out about the heap

  void traceLine(const std::string& line);
};

HostState& hostState();

}  // namespace orvhost
