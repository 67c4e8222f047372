/*
 * Hands out memory blocks with a guard pattern on both sides and records overwritten guards and
 * bad frees as problems, which describe() turns into sentences. allocate() enters a block in
 * live_, and release() moves its details to freed_, a bounded memory that tells a second free from
 * a free of an unknown address. The current call label, set by setCallSite(), is stamped on blocks
 * and problems, so it must be set before the call whose heap use it is to name. Guards are either
 * compared byte by byte or, in an AddressSanitizer build that asks for it, poisoned so that the
 * access itself is stopped.
 */
#include "guarded_heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "number_text.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ORV_HEAP_POISONING 1
#else
#define ORV_HEAP_POISONING 0
#endif

namespace orvhost {
namespace {

// The guard bytes: pairs of a byte and its complement, so that every bit is 0 in one byte of a
// pair and 1 in the other; a stray write of any one value, or a stray bit set or cleared, over
// two neighbouring guard bytes shows. The same pattern lies on both sides of a block.
constexpr std::uint8_t kGuard[kGuardSize] = {0xFD, 0x02, 0xEB, 0x14, 0xB7, 0x48, 0xDE, 0x21,
                                             0x7B, 0x84, 0xC6, 0x39, 0x6D, 0x92, 0xF4, 0x0B};

// Freed blocks remembered for telling a second free from a stray one.
constexpr std::size_t kFreedRemembered = 1024;

std::string orNoCall(const std::string& label) {
  return label.empty() ? "(no call)" : label;
}

}  // namespace

// An unknown block has size 0 and no origin, so its sentence uses the address and leaves out the
// text in `block`.
std::string describe(const HeapProblem& p) {
  const std::string block = "a block of " + std::to_string(p.size) + " bytes obtained during " +
                            orNoCall(p.obtainedDuring);
  switch (p.kind) {
    case HeapProblem::Kind::GUARD_BEFORE_OVERWRITTEN:
      return "the guard before " + block + " was overwritten (seen during " +
             orNoCall(p.foundDuring) + ")";
    case HeapProblem::Kind::GUARD_AFTER_OVERWRITTEN:
      return "the guard after " + block + " was overwritten (seen during " +
             orNoCall(p.foundDuring) + ")";
    case HeapProblem::Kind::FREE_OF_FREED_BLOCK:
      return block + " and freed during " + orNoCall(p.freedDuring) + " was freed again during " +
             orNoCall(p.foundDuring);
    case HeapProblem::Kind::FREE_OF_UNKNOWN_BLOCK:
      return "free of " + textnum::hex(p.address, 8) +
             ", which is no block of the host's heap, during " + orNoCall(p.foundDuring);
  }
  return "heap problem";
}

std::string describe(const LiveBlock& block) {
  return "a block of " + std::to_string(block.size) + " bytes obtained during " +
         orNoCall(block.obtainedDuring);
}

// Without sanitizer support the flag is forced to false, whatever the caller asked for; otherwise
// checkBlock would skip its comparison with nothing else watching the guards.
GuardedHeap::GuardedHeap(bool poisonGuards) : poisonGuards_(poisonGuards && ORV_HEAP_POISONING) {}

GuardedHeap::~GuardedHeap() {
  for (auto& [address, block] : live_) {
    poison(block, false);
    std::free(block.base);
  }
}

void GuardedHeap::poison(const Block& block, bool on) const {
#if ORV_HEAP_POISONING
  if (!poisonGuards_) return;
  std::uint8_t* after = block.base + kGuardSize + block.size;
  if (on) {
    ASAN_POISON_MEMORY_REGION(block.base, kGuardSize);
    ASAN_POISON_MEMORY_REGION(after, kGuardSize);
  } else {
    ASAN_UNPOISON_MEMORY_REGION(block.base, kGuardSize);
    ASAN_UNPOISON_MEMORY_REGION(after, kGuardSize);
  }
#else
  (void)block;
  (void)on;
#endif
}

void GuardedHeap::setCallSite(const std::string& label) {
  // The guards are checked under the old label, so damage done during the call that just ended is
  // reported against it and not against the next one.
  checkGuards();
  callSite_ = label;
}

void* GuardedHeap::allocate(std::uint32_t size) {
  // Where size_t has 32 bits, a size near the maximum plus two guards would wrap to a tiny
  // allocation.
  if (size > std::numeric_limits<std::size_t>::max() - 2 * kGuardSize) return nullptr;
  auto* base = static_cast<std::uint8_t*>(std::malloc(std::size_t{size} + 2 * kGuardSize));
  if (base == nullptr) return nullptr;
  std::memcpy(base, kGuard, kGuardSize);
  std::memset(base + kGuardSize, fill_, size);
  std::memcpy(base + kGuardSize + size, kGuard, kGuardSize);
  const auto address = reinterpret_cast<std::uintptr_t>(base + kGuardSize);
  // malloc can return an address that was freed before; it now belongs to a live block, so its
  // freed record goes.
  freed_.erase(address);
  Block& block = live_[address];
  block = Block{base, size, nextSerial_++, callSite_};
  // Poisoning comes last, because the guard writes above would themselves trip the sanitizer.
  poison(block, true);
  return base + kGuardSize;
}

void GuardedHeap::checkBlock(std::uintptr_t address, Block& block) {
  if (poisonGuards_) return;  // the sanitizer stops every access to a guard
  const std::uint8_t* before = block.base;
  const std::uint8_t* after = block.base + kGuardSize + block.size;
  auto report = [&](HeapProblem::Kind kind) {
    problems_.push_back(
        HeapProblem{kind, block.size, block.obtainedDuring, {}, callSite_, address});
  };
  // The flags limit each side to one report per block, although every later check sees the same
  // damage.
  if (!block.beforeReported && std::memcmp(before, kGuard, kGuardSize) != 0) {
    block.beforeReported = true;
    report(HeapProblem::Kind::GUARD_BEFORE_OVERWRITTEN);
  }
  if (!block.afterReported && std::memcmp(after, kGuard, kGuardSize) != 0) {
    block.afterReported = true;
    report(HeapProblem::Kind::GUARD_AFTER_OVERWRITTEN);
  }
}

void GuardedHeap::checkGuards() {
  for (auto& [address, block] : live_) checkBlock(address, block);
}

void GuardedHeap::rememberFreed(std::uintptr_t address, FreedBlock freed) {
  const std::uint64_t serial = freed.serial;
  freed_[address] = std::move(freed);
  freedOrder_.emplace_back(address, serial);
  while (freedOrder_.size() > kFreedRemembered) {
    const auto [oldest, oldSerial] = freedOrder_.front();
    freedOrder_.pop_front();
    const auto it = freed_.find(oldest);
    // An address can be queued twice: freed with serial 5, reused, then freed with serial 9. When
    // the entry for 5 drops out, the map holds 9, so the newer record stays.
    if (it != freed_.end() && it->second.serial == oldSerial) freed_.erase(it);
  }
}

void GuardedHeap::release(void* pointer) {
  if (pointer == nullptr) return;
  const auto address = reinterpret_cast<std::uintptr_t>(pointer);
  const auto it = live_.find(address);
  if (it == live_.end()) {
    HeapProblem problem{HeapProblem::Kind::FREE_OF_UNKNOWN_BLOCK, 0, {}, {}, callSite_, address};
    const auto freed = freed_.find(address);
    if (freed != freed_.end()) {
      problem.kind = HeapProblem::Kind::FREE_OF_FREED_BLOCK;
      problem.size = freed->second.size;
      problem.obtainedDuring = freed->second.obtainedDuring;
      problem.freedDuring = freed->second.freedDuring;
    }
    problems_.push_back(std::move(problem));
    return;
  }
  Block& block = it->second;
  // The last look at the guards, and it must precede the move of obtainedDuring below, which a
  // report copies.
  checkBlock(address, block);
  rememberFreed(address,
                FreedBlock{block.size, std::move(block.obtainedDuring), callSite_, nextSerial_++});
  poison(block, false);
  std::free(block.base);
  // `block` refers into the map, so the entry is erased only after its last use.
  live_.erase(it);
}

std::vector<LiveBlock> GuardedHeap::liveBlocks() const {
  std::vector<std::pair<std::uint64_t, LiveBlock>> bySerial;
  for (const auto& [address, block] : live_) {
    bySerial.push_back({block.serial, LiveBlock{address, block.size, block.obtainedDuring}});
  }
  // Serials grow with each allocation, so this gives the blocks in the order they were obtained.
  std::sort(bySerial.begin(), bySerial.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<LiveBlock> blocks;
  for (auto& entry : bySerial) blocks.push_back(std::move(entry.second));
  return blocks;
}

}  // namespace orvhost
