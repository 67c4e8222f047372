#include "path_join.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace drawing {

namespace {

constexpr std::uint32_t kFree = 0xFFFFFFFFu;

// Disjoint sets of paths, so that a join never closes a ring of chains (a chain has two ends).
class Sets {
 public:
  explicit Sets(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0u); }
  std::uint32_t find(std::uint32_t a) {
    while (parent_[a] != a) {
      parent_[a] = parent_[parent_[a]];
      a = parent_[a];
    }
    return a;
  }
  void join(std::uint32_t a, std::uint32_t b) { parent_[find(a)] = find(b); }

 private:
  std::vector<std::uint32_t> parent_;
};

struct End {
  StepPoint at;
  std::uint64_t key;
  std::uint32_t code;  // path << 1 | (0: start, 1: end)
};

}  // namespace

Chains joinPaths(std::span<const JoinablePath> paths) {
  const std::uint32_t n = static_cast<std::uint32_t>(paths.size());
  std::vector<std::uint32_t> partner(2 * static_cast<std::size_t>(n), kFree);
  {
    std::vector<End> ends;
    for (std::uint32_t i = 0; i < n; ++i) {
      if (!paths[i].joins) continue;
      ends.push_back({paths[i].start, paths[i].key, i << 1});
      ends.push_back({paths[i].end, paths[i].key, i << 1 | 1u});
    }
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) {
      return std::tie(a.at.x, a.at.y, a.key, a.code) < std::tie(b.at.x, b.at.y, b.key, b.code);
    });
    Sets sets(n);
    std::vector<std::uint32_t> waiting;  // ends at this step not joined yet
    for (std::size_t g = 0; g < ends.size();) {
      std::size_t h = g;
      while (h < ends.size() && ends[h].at == ends[g].at && ends[h].key == ends[g].key) ++h;
      waiting.clear();
      for (std::size_t e = g; e < h; ++e) {
        const std::uint32_t code = ends[e].code;
        // A few of the waiting ends are enough: where many meet, most are joined at once.
        bool joined = false;
        const std::size_t look = std::min<std::size_t>(waiting.size(), 8);
        for (std::size_t w = 0; w < look; ++w) {
          const std::uint32_t other = waiting[w];
          if (sets.find(other >> 1) == sets.find(code >> 1)) continue;
          partner[code] = other;
          partner[other] = code;
          sets.join(code >> 1, other >> 1);
          waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(w));
          joined = true;
          break;
        }
        if (!joined) waiting.push_back(code);
      }
      g = h;
    }
  }

  Chains chains;
  chains.links.reserve(n);
  std::vector<std::uint8_t> taken(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (taken[i]) continue;
    // Back from path i to the chain's free end: leave each path by its start.
    std::uint32_t enter = i << 1;  // the end the walk enters the path at
    for (std::uint32_t steps = 0; partner[enter] != kFree && steps < n; ++steps) {
      const std::uint32_t prev = partner[enter];  // the end of the path before, where it leaves
      enter = prev ^ 1u;
    }
    // Forward from there.
    for (std::uint32_t steps = 0; steps < n; ++steps) {
      const std::uint32_t path = enter >> 1;
      taken[path] = 1;
      chains.links.push_back(path << 1 | (enter & 1u));
      const std::uint32_t next = partner[enter ^ 1u];
      if (next == kFree) break;
      enter = next;
    }
    chains.first.push_back(static_cast<std::uint32_t>(chains.links.size()));
  }
  return chains;
}

}  // namespace drawing
