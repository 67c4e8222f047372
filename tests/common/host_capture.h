// Test access to what the stand-in host library received: the plot output and the trace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "number_text.h"
#include "orvanta_control.h"

namespace testing_host {

// The plot output so far, as upper-case hex bytes separated by spaces.
inline std::string outputHex() {
  std::uint32_t size = 0;
  const std::uint8_t* bytes = orvHost_output(&size);
  return textnum::hexBytes(bytes, size);
}

inline std::vector<std::uint8_t> outputBytes() {
  std::uint32_t size = 0;
  const std::uint8_t* bytes = orvHost_output(&size);
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

// The trace so far, one entry per line.
inline std::vector<std::string> traceLines() {
  std::vector<std::string> lines;
  std::string line;
  for (const char* p = orvHost_trace(); *p != 0; ++p) {
    if (*p == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += *p;
    }
  }
  return lines;
}

// Starts afresh: empty output and trace, a zeroed PlotStat, tracing on.
inline PlotStat& freshHost() {
  orvHost_reset();
  orvHost_setTracing(1);
  return *orvHost_plotStat();
}

// Forgets the output and trace so far, keeping PlotStat.
inline void clearCapture() {
  PlotStat saved = *orvHost_plotStat();
  orvHost_reset();
  orvHost_setTracing(1);
  *orvHost_plotStat() = saved;
}

}  // namespace testing_host
