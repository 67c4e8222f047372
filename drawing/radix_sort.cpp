#include "radix_sort.h"

#include <bit>
#include <cstddef>

namespace drawing {

unsigned bitsFor(std::uint64_t range) {
  return static_cast<unsigned>(std::bit_width(range));
}

void radixSortByKey(std::vector<KeyedValue>& items, unsigned keyBits) {
  constexpr unsigned kDigit = 11;
  constexpr std::size_t kBuckets = std::size_t{1} << kDigit;
  if (items.size() < 2 || keyBits == 0) return;
  std::vector<KeyedValue> scratch(items.size());
  std::vector<KeyedValue>* from = &items;
  std::vector<KeyedValue>* to = &scratch;
  std::vector<std::uint32_t> count(kBuckets);
  for (unsigned shift = 0; shift < keyBits; shift += kDigit) {
    std::fill(count.begin(), count.end(), 0u);
    for (const KeyedValue& item : *from) ++count[(item.key >> shift) & (kBuckets - 1)];
    // A pass where every key has the same digit moves nothing.
    if (count[((*from)[0].key >> shift) & (kBuckets - 1)] == from->size()) continue;
    std::uint32_t sum = 0;
    for (std::uint32_t& c : count) {
      const std::uint32_t here = c;
      c = sum;
      sum += here;
    }
    KeyedValue* out = to->data();
    for (const KeyedValue& item : *from) out[count[(item.key >> shift) & (kBuckets - 1)]++] = item;
    std::swap(from, to);
  }
  if (from != &items) items.swap(scratch);
}

}  // namespace drawing
