// What the benchmarks measure with: a clock, cold caches, medians, and the memory figures of
// this process.
#pragma once

#include <cstddef>
#include <vector>

namespace bench {

// Seconds on a monotonic clock.
double now();

// Writes more than the last-level cache holds (into a buffer of the benchmarks' own, one store
// in every cache line, so that no write bypasses the cache), so that what was written before is
// no longer in any cache: the state of a host's page when the user presses plot.
void coldCaches();

// The median of `values` (NaN for none).
double median(std::vector<double> values);

// VmRSS or VmHWM of this process, in KiB; -1 where the system does not say.
long statusKiB(const char* field);

// Resets the resident high-water mark (VmHWM) to the resident size now; false where the system
// cannot.
bool resetResidentPeak();

}  // namespace bench
