// Warnings about the input: counted in the summary, and the first ones sent to the sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "drawing_names.h"
#include "summary.h"

namespace hpgl {

class Diagnostics {
 public:
  Diagnostics(Sink& sink, Summary& summary, std::size_t maxWarnings)
      : sink_(sink), summary_(summary), maxWarnings_(maxWarnings) {}

  // Counts the warning; sends it while fewer than maxWarnings were sent, then one last
  // warning that says the rest are not shown.
  void warn(std::uint64_t offset, std::string_view message);

 private:
  Sink& sink_;
  Summary& summary_;
  std::size_t maxWarnings_;
  std::size_t sent_ = 0;
};

}  // namespace hpgl
