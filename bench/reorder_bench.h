// --reorder's benchmark: its time and memory beside the plain play, and the travel it saves, on
// the largest public drawing, the long generated drawing and pages of a million paths, of
// dots (stipple) and of closed rings, each run of orvhost in a process of its own.
#pragma once

#include <string>

namespace bench {

// Prints the figures; `work` holds the generated drawings, `longDrawing` is the long one.
void reorderCases(const std::string& drawings, const std::string& work,
                  const std::string& longDrawing, int rounds);

}  // namespace bench
