// How many cycles each run makes. ORV_CYCLES_SCALE=N in the environment multiplies the counts of
// the measured runs (not the warm-ups), for a longer run by hand.
#pragma once

#include <cstdlib>

namespace cycles {

// The stand-in host remembers the last 1,024 blocks freed (to tell a second free from a free of
// something else), and rasterjet frees two blocks a plot: a warm-up of the plot drivers fills that
// memory first, so that its growth is not counted against the driver.
inline constexpr int kPlotDriverWarmUpCycles = 600;
inline constexpr int kPlotDriverCycles = 1000;

// `count` times ORV_CYCLES_SCALE (1 when unset or not a number from 1 to 1000).
inline int scaledCount(int count) {
  const char* text = std::getenv("ORV_CYCLES_SCALE");
  const int scale = text != nullptr ? std::atoi(text) : 1;
  return scale >= 1 && scale <= 1000 ? count * scale : count;
}

}  // namespace cycles
