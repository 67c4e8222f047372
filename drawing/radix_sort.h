// A stable sort of (key, value) pairs by key, in linear time: a least-significant-digit radix
// sort of 11 bits a pass over the low `keyBits` bits of the keys (higher bits must be 0). Pairs
// of equal keys keep their order, so pairs given in order of value come out ordered by (key,
// value). Writes `items` in place; takes a scratch copy of their size for the while.
#pragma once

#include <cstdint>
#include <vector>

namespace drawing {

struct KeyedValue {
  std::uint64_t key;
  std::uint32_t value;
};

void radixSortByKey(std::vector<KeyedValue>& items, unsigned keyBits);

// The bits that the values from 0 to `range` take (0 for a range of 0).
unsigned bitsFor(std::uint64_t range);

}  // namespace drawing
