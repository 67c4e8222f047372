// How much a run of cycles may leave behind in the process, measured from after a warm-up to the
// end of the run: a handful of handles, no thread, a few KiB of heap. Private memory outside the
// heaps (process_figures.h) has a wider limit: under Wine a block of its own (at 0x3FE00000 in a
// 32-bit process) commits in steps of 64 KiB when the process's work peaks (processes started
// from several threads at once, as with five clients) and keeps what it committed. That figure is
// there for what is large: a thread that stays (3 MiB of stacks under Wine), memory that a module
// maps or commits.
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
    /*handles=*/4, /*threads=*/0, /*heapBytes=*/4 * 1024, /*privateBytes=*/512 * 1024};

// Each way in which the change from `before` to `after` exceeds `limits`, as a sentence; none
// when it stays within them. `allowance` is what the platform itself leaves for the same work
// (measured in the same process, see platform_allowance.h); it is taken off first, type by type
// for handles. A fall counts as no growth.
std::vector<std::string> exceededLimits(const ProcessFigures& before, const ProcessFigures& after,
                                        const GrowthLimits& limits,
                                        const ProcessFigures& allowance = {});

}  // namespace cycles
