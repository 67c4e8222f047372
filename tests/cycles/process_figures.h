// What this process holds now, for telling whether a cycle of load, use and unload of a module
// gives back everything it took: open handles (in all and by object type), threads, bytes in use
// on the process's heaps, and committed private memory.
//
// Where each figure comes from, and why:
//  - handles: GetProcessHandleCount. Wine (8.0) answers it with 0 and success (a stub); there the
//    count is that of this process's entries in the system handle table
//    (NtQuerySystemInformation, SystemHandleInformation), which Wine keeps exactly. The counts by
//    type always come from that table, named through NtQueryObject.
//  - threads: a Toolhelp32 snapshot, this process's entries (exact on both).
//  - heap bytes: the busy blocks of every heap of the process (GetProcessHeaps, HeapWalk), to the
//    byte. The modules' memory comes from the C runtime's heap, so this is the figure that sees a
//    small leak.
//  - private bytes: committed private memory (VirtualQuery) outside the heaps' committed regions
//    and the measuring thread's own stack: other threads' stacks, and memory that a module or the
//    platform maps or commits itself. The heaps and the own stack are left out because they keep
//    what they once committed: a peak of work (five clients at once) leaves more committed with
//    no byte more in use. PrivateUsage of GetProcessMemoryInfo, which counts all of it, reads 0
//    under Wine (8.0).
//
// Threads: measure from one thread while no other thread of the process is creating or closing
// handles, threads or heap blocks, or the figures include that work.
#pragma once

#include <cstdint>
#include <string>

namespace cycles {

struct HandleCount {
  char type[32];  // "Event", "Thread", "File", ...
  std::int64_t count;
};

inline constexpr int kMaxHandleTypes = 64;

// Plain values only: figures kept for a comparison hold no heap memory, so that they are not
// counted in the figures they are compared with.
struct ProcessFigures {
  std::int64_t handles = 0;
  std::int64_t threads = 0;
  std::int64_t heapBytes = 0;
  std::int64_t privateBytes = 0;
  int handleTypes = 0;  // entries used in byType
  HandleCount byType[kMaxHandleTypes] = {};

  // The count of `type` (0 when it is not there); adds `count` to it (a new entry if needed).
  std::int64_t handlesOf(const char* type) const;
  void addHandles(const char* type, std::int64_t count);
};

// The figures now. Figures that cannot be had stay 0 (and their source says so).
ProcessFigures measureProcess();

// The figures once the process has settled: measured every 100 ms until the threads and handles
// have stayed the same for `quietMs`, for `boundMs` at most. Threads that the platform ends on its
// own are then gone; an idle worker of Wine's thread pool, for one, ends only after 5 s.
ProcessFigures measureSettled(unsigned quietMs = 300, unsigned boundMs = 3000);

// The settled figures once no more than `threads` threads are left, waiting `boundMs` at most for
// that: for the end of a run, compared with figures settled before it.
ProcessFigures measureWithThreadsAtMost(std::int64_t threads, unsigned boundMs);

// Which source each figure came from in the last measureProcess(), as a sentence.
std::string figureSources();

// "handles 44, threads 3, heap 123456 B, private 9900032 B".
std::string describe(const ProcessFigures& figures);

// What changed from `before` to `after`: "handles +2 (Event +1, File +1), threads +0, heap +236 B,
// private +0 B". Types whose count did not change are left out.
std::string describeChange(const ProcessFigures& before, const ProcessFigures& after);

// `after` - `before`, field by field (handle types whose count did not change are left out).
ProcessFigures difference(const ProcessFigures& before, const ProcessFigures& after);

}  // namespace cycles
