#include "path_join.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "radix_sort.h"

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

// The ends in order of (position, key, code), as a stable radix sort of one key made of the
// three where it fits in 64 bits (the keys are few: the line widths of a pen), else as a sort.
// The ends come in order of their code.
void sortEnds(std::vector<End>& ends) {
  const auto plain = [&ends] {
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) {
      return std::tie(a.at.x, a.at.y, a.key, a.code) < std::tie(b.at.x, b.at.y, b.key, b.code);
    });
  };
  if (ends.size() < 2) return;
  constexpr std::size_t kMostKeys = 64;
  std::vector<std::uint64_t> keys;
  std::int32_t x0 = ends[0].at.x, y0 = ends[0].at.y, x1 = x0, y1 = y0;
  for (const End& e : ends) {
    x0 = std::min(x0, e.at.x);
    y0 = std::min(y0, e.at.y);
    x1 = std::max(x1, e.at.x);
    y1 = std::max(y1, e.at.y);
    if (std::find(keys.begin(), keys.end(), e.key) == keys.end()) {
      if (keys.size() == kMostKeys) return plain();
      keys.push_back(e.key);
    }
  }
  std::sort(keys.begin(), keys.end());
  const unsigned kBits = bitsFor(keys.size() - 1);
  const unsigned yBits = bitsFor(static_cast<std::uint64_t>(static_cast<std::int64_t>(y1) - y0));
  const unsigned xBits = bitsFor(static_cast<std::uint64_t>(static_cast<std::int64_t>(x1) - x0));
  if (xBits + yBits + kBits > 64) return plain();
  std::vector<KeyedValue> sorted(ends.size());
  std::uint64_t lastKey = keys[0];
  std::uint64_t lastRank = 0;
  for (std::uint32_t i = 0; i < ends.size(); ++i) {
    const End& e = ends[i];
    if (e.key != lastKey) {
      lastKey = e.key;
      lastRank = static_cast<std::uint64_t>(std::lower_bound(keys.begin(), keys.end(), e.key) -
                                            keys.begin());
    }
    const std::uint64_t ux = static_cast<std::uint64_t>(static_cast<std::int64_t>(e.at.x) - x0);
    const std::uint64_t uy = static_cast<std::uint64_t>(static_cast<std::int64_t>(e.at.y) - y0);
    sorted[i] = {((ux << yBits | uy) << kBits) | lastRank, i};
  }
  radixSortByKey(sorted, xBits + yBits + kBits);
  std::vector<End> out(ends.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) out[i] = ends[sorted[i].value];
  ends.swap(out);
}

}  // namespace

Chains joinPaths(std::span<const JoinablePath> paths) {
  const std::uint32_t n = static_cast<std::uint32_t>(paths.size());
  std::vector<std::uint32_t> partner(2 * static_cast<std::size_t>(n), kFree);
  {
    std::vector<End> ends;
    ends.reserve(2 * static_cast<std::size_t>(n));
    for (std::uint32_t i = 0; i < n; ++i) {
      if (!paths[i].joins) continue;
      ends.push_back({paths[i].start, paths[i].key, i << 1});
      ends.push_back({paths[i].end, paths[i].key, i << 1 | 1u});
    }
    sortEnds(ends);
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
