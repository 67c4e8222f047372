#include "diagnostics.h"

namespace hpgl {

void Diagnostics::warn(std::uint64_t offset, std::string_view message) {
  ++summary_.warnings;
  if (sent_ < maxWarnings_) {
    sink_.warning(InputPlace::byte(offset), message);
  } else if (sent_ == maxWarnings_) {
    sink_.warning(InputPlace::byte(offset), "further warnings are counted but not shown");
  } else {
    return;
  }
  ++sent_;
}

}  // namespace hpgl
