// The baseline of the drawing readers' benchmarks: one loop over the bytes of a drawing that
// reads every number in it (the digits, sign, point and exponent of each, as a reader of the
// format must at least), and nothing else. Pure.
#pragma once

#include <cstddef>
#include <string_view>

namespace bench {

// The sum of every number in `text` (so that the work is not optimised away).
double scanNumbers(std::string_view text);

}  // namespace bench
