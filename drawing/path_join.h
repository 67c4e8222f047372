// Paths whose ends meet put end to end into chains, each drawn as one stroke: the pen stays
// down from one path into the next. Pure: ends in device steps in, chains out.
//
// Two ends meet when they land on the same device step: the calls then go on from one path to
// the next without lifting the pen, and nothing is drawn that the paths do not hold. (Ends on
// neighbouring steps are not joined: a pen-down line between them would be ink the drawing does
// not have; the ordering puts them one after the other all the same, a step apart.) Only paths
// of the same key (their line width) join; a path that does not join (a dot, a closed path,
// which may be entered anywhere as it is) is a chain of its own. Where more than two ends meet
// at one step, they are joined in pairs in the order of the paths.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "step_metric.h"

namespace drawing {

struct JoinablePath {
  StepPoint start;
  StepPoint end;
  std::uint64_t key = 0;  // paths join only with paths of the same key
  bool joins = true;
};

// Each chain lists its paths in drawing order as path << 1 | reversed. Chains come in the
// order of the first path in each (by their place in the input); every path is in exactly one.
struct Chains {
  std::vector<std::uint32_t> links;
  std::vector<std::uint32_t> first{0};  // chain i: links[first[i]] up to links[first[i + 1]]

  std::size_t size() const { return first.size() - 1; }
};

Chains joinPaths(std::span<const JoinablePath> paths);

}  // namespace drawing
