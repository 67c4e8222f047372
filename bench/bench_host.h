// The benchmarks' host: PlotStat, the stand-in rasteriser and counts of what the driver did.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host_records.h"

namespace bench {

PlotStat& plotStat();
RasterServices* rasterServices();
std::uint64_t bytesWritten();  // plot output so far
std::uint64_t writes();        // calls of orvPlot_writeCommand so far
std::size_t liveBytes();       // allocated through the host and not freed
std::size_t peakBytes();       // the most live bytes since resetPeak
void resetPeak();

}  // namespace bench
