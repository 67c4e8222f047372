// How much a run of cycles may leave behind in the process, measured from after a warm-up to the
// end of the run: a handful of handles, no thread, a few KiB of heap. Committed private memory
// moves in pages, and the heap commits more than a page when it grows, so its limit is wider;
// it catches memory that a module maps or commits itself, which the heap walk does not see.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "process_figures.h"

namespace cycles {

struct GrowthLimits {
  std::int64_t handles;
  std::int64_t threads;
  std::int64_t heapBytes;
  std::int64_t privateBytes;
};

inline constexpr GrowthLimits kCycleLimits = {
    /*handles=*/4, /*threads=*/0, /*heapBytes=*/4 * 1024, /*privateBytes=*/64 * 1024};

// Each way in which the change from `before` to `after` exceeds `limits`, as a sentence; none
// when it stays within them. `allowance` is what the platform itself leaves for the same work
// (measured in the same process, see platform_allowance.h); it is taken off first, type by type
// for handles. A fall counts as no growth.
std::vector<std::string> exceededLimits(const ProcessFigures& before, const ProcessFigures& after,
                                        const GrowthLimits& limits,
                                        const ProcessFigures& allowance = {});

}  // namespace cycles
