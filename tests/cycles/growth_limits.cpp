/*
 * Compares two measurements of the process and words a sentence for each figure that grew past its
 * limit. The change is computed once, and each figure then passes through the same check, which
 * takes off the platform's allowance first. The handle allowance is built up type by type before
 * that.
 */
#include "growth_limits.h"

#include <algorithm>

namespace cycles {

std::vector<std::string> exceededLimits(const ProcessFigures& before, const ProcessFigures& after,
                                        const GrowthLimits& limits,
                                        const ProcessFigures& allowance) {
  const ProcessFigures change = difference(before, after);
  std::vector<std::string> exceeded;
  auto check = [&](const char* what, std::int64_t grew, std::int64_t allowed, std::int64_t limit,
                   const char* unit) {
    // A negative allowance counts as zero, so it cannot tighten the limit. With 3 allowed and a
    // limit of 4, growth of 7 passes and 8 is reported.
    const std::int64_t beyond = grew - std::max<std::int64_t>(allowed, 0);
    if (beyond > limit) {
      exceeded.push_back(
          std::string(what) + " grew by " + std::to_string(grew) + unit +
          (allowed > 0 ? " (the platform's own: " + std::to_string(allowed) + ")" : std::string()) +
          ", more than " + std::to_string(limit) + unit);
    }
  };
  // Handles: what each type grew by beyond the platform's own for that type, summed.
  std::int64_t handleAllowance = 0;
  std::string types;
  for (int i = 0; i < change.handleTypes; ++i) {
    const HandleCount& grew = change.byType[i];
    const std::int64_t allowed = allowance.handlesOf(grew.type);
    // Capped at the type's own growth, so what one type leaves unused cannot excuse another:
    // growth of 2 with 5 allowed adds 2.
    if (grew.count > 0 && allowed > 0) handleAllowance += std::min(grew.count, allowed);
    types +=
        (types.empty() ? " (" : ", ") + std::string(grew.type) + " " + std::to_string(grew.count);
  }
  if (!types.empty()) types += ")";
  check(("handles" + types).c_str(), change.handles, handleAllowance, limits.handles, "");
  check("threads", change.threads, allowance.threads, limits.threads, "");
  check("heap bytes in use", change.heapBytes, allowance.heapBytes, limits.heapBytes, " B");
  check("private bytes", change.privateBytes, allowance.privateBytes, limits.privateBytes, " B");
  return exceeded;
}

}  // namespace cycles
