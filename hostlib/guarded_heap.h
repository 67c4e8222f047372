// The stand-in host's allocator behind dlmSystem_orvMalloc and dlmSystem_orvFree: a heap that
// makes a module's mistakes with its memory visible.
//
// - Every new block is filled with one chosen byte (default 0xA5), so that output that depends
//   on bytes the module never wrote changes with the fill byte.
// - Guard bytes lie just before and just after every block. They are checked when the block is
//   freed and at every change of the call site (see setCallSite), so that an overwrite is seen
//   during the call that made it, or the next one.
// - A free of a block that is no block of this heap, or of one already freed, is recorded and
//   otherwise ignored (the memory is not touched).
// - The live blocks are known, each with its size and the call during which it was obtained.
//
// Each finding is kept as a HeapProblem until clearProblems. The heap never stops the program.
//
// Under AddressSanitizer the guards are also poisoned (unless the heap is made without that),
// so that any access to them, a read included, is reported by the sanitizer at once; the heap's
// own guard checks then have nothing left to see and are skipped.
//
// Not thread-safe: one thread at a time, as the plot drivers call their host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvhost {

// Chosen for what it shows: not 0 (fresh pages from the system are zero, which would hide a
// missing clear) and not 0xFF; its bits alternate, so a pixel or flag read from it is set in one
// place and clear in the next; read as an int32 it is a large negative number, and as an address
// it lies in the upper half of a 32-bit address space, where a Win32 process has no memory.
inline constexpr std::uint8_t kDefaultFillByte = 0xA5;

// Bytes of guard on each side of a block. 16 before it keeps the alignment of the underlying
// allocator for the block.
inline constexpr std::size_t kGuardSize = 16;

struct HeapProblem {
  enum class Kind {
    GUARD_BEFORE_OVERWRITTEN,
    GUARD_AFTER_OVERWRITTEN,
    FREE_OF_UNKNOWN_BLOCK,
    FREE_OF_FREED_BLOCK,
  };
  Kind kind;
  std::uint32_t size = 0;      // of the block; 0 for an unknown one
  std::string obtainedDuring;  // the call site when the block was obtained (empty if unknown)
  std::string freedDuring;     // FREE_OF_FREED_BLOCK: where it was freed first
  std::string foundDuring;     // the call site when the problem was seen
  std::uintptr_t address = 0;  // the address that the module passed or was given
};

struct LiveBlock {
  std::uintptr_t address;
  std::uint32_t size;
  std::string obtainedDuring;
};

// One line for the user, naming the kind, the block's size and the calls involved.
std::string describe(const HeapProblem& problem);
// "a block of SIZE bytes obtained during CALL".
std::string describe(const LiveBlock& block);

class GuardedHeap {
 public:
  // `poisonGuards`: whether the guards are poisoned under AddressSanitizer (no effect without
  // it). Tests of the guard checks themselves turn it off.
  explicit GuardedHeap(bool poisonGuards = true);
  ~GuardedHeap();  // releases what is still live
  GuardedHeap(const GuardedHeap&) = delete;
  GuardedHeap& operator=(const GuardedHeap&) = delete;

  void setFillByte(std::uint8_t fill) { fill_ = fill; }
  std::uint8_t fillByte() const { return fill_; }

  // Names the call that the host makes into a module now (e.g. "house.journal:12 beginPlot"),
  // for the blocks obtained and the problems seen from now on. Checks the guards of every live
  // block first, so that an overwrite is reported as seen during the call that has just ended.
  void setCallSite(const std::string& label);
  const std::string& callSite() const { return callSite_; }

  // A new block of `size` bytes (0 included) filled with the fill byte, between its guards;
  // null when the underlying allocator has none or the size with the guards does not fit.
  void* allocate(std::uint32_t size);
  // Checks the block's guards and releases it. Null does nothing.
  void release(void* block);

  // Checks the guards of every live block; each overwritten guard is reported once.
  void checkGuards();

  const std::vector<HeapProblem>& problems() const { return problems_; }
  void clearProblems() { problems_.clear(); }

  std::int32_t liveCount() const { return static_cast<std::int32_t>(live_.size()); }
  // The blocks obtained and not yet freed, the oldest first.
  std::vector<LiveBlock> liveBlocks() const;

 private:
  struct Block {
    std::uint8_t* base;  // what the underlying allocator returned
    std::uint32_t size;
    std::uint64_t serial;
    std::string obtainedDuring;
    bool beforeReported = false;
    bool afterReported = false;
  };
  struct FreedBlock {
    std::uint32_t size;
    std::string obtainedDuring;
    std::string freedDuring;
    std::uint64_t serial;  // of the free, to tell a later free of the same address apart
  };

  void checkBlock(std::uintptr_t address, Block& block);
  void poison(const Block& block, bool on) const;
  void rememberFreed(std::uintptr_t address, FreedBlock freed);

  bool poisonGuards_;
  std::uint8_t fill_ = kDefaultFillByte;
  std::string callSite_;
  std::uint64_t nextSerial_ = 0;
  std::map<std::uintptr_t, Block> live_;  // by the address handed out
  // Blocks freed lately, so that a second free is told from a free of something else. An entry
  // goes when its address is handed out again, or when too many are kept.
  std::map<std::uintptr_t, FreedBlock> freed_;
  std::deque<std::pair<std::uintptr_t, std::uint64_t>> freedOrder_;
  std::vector<HeapProblem> problems_;
};

}  // namespace orvhost
