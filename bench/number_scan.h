// The baseline of the plot file figures: a plain loop that reads a file in pieces and turns
// every number in it into a double, as any reader of the file must at the least. A number is
// an optional sign, digits and at most one decimal point; everything else separates numbers.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

struct NumberScan {
  std::uint64_t numbers = 0;  // numbers read
  double sum = 0.0;           // their sum, so that the work cannot be left out
  bool ok = false;            // the file could be read
};

// Reads `path` in pieces of 256 KiB.
NumberScan scanNumbers(const std::string& path);

}  // namespace bench
