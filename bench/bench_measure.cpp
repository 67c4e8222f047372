/*
 * Times with the steady clock, displaces cached data by writing a large buffer, and reads or
 * resets this process's memory figures through Linux's /proc/self.
 */
#include "bench_measure.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace bench {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void coldCaches() {
  // Twice the L3 size (L2 where L3 is not reported, 32 MiB where neither is), but at least 64 MiB:
  // an L3 of 48 MiB gives 96 MiB.
  static const std::size_t size = [] {
    long llc = sysconf(_SC_LEVEL3_CACHE_SIZE);
    if (llc <= 0) llc = sysconf(_SC_LEVEL2_CACHE_SIZE);
    if (llc <= 0) llc = 32L << 20;
    return std::max<std::size_t>(2 * static_cast<std::size_t>(llc), 64u << 20);
  }();
  static const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]());
  static std::uint8_t round = 0;
  ++round;
  volatile std::uint8_t* bytes = buffer.get();
  for (std::size_t i = 0; i < size; i += 64) bytes[i] = round;
}

// Sorts its own copy; an even count averages the middle two, so {1, 2, 4, 10} gives 3.
double median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  while (status >> name) {
    long value = 0;
    // The colon is part of the label in the file, so `field` is passed without it.
    if (name == std::string(field) + ":" && status >> value) return value;
    status.ignore(1 << 16, '\n');
  }
  return -1;
}

bool resetResidentPeak() {
  return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
}

}  // namespace bench
