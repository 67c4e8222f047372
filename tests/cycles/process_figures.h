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
//  - private bytes: PrivateUsage of GetProcessMemoryInfo. Wine (8.0) reports 0 there; it then is
//    the sum of committed private regions (VirtualQuery), which is what PrivateUsage counts on
//    Windows. It moves in whole pages, and a heap grows by more than a page at a time.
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

// The figures once the process has settled: measured every 100 ms until two measurements in a
// row show the same threads and handles (threads that the platform ends on its own, such as those
// of a connection just closed, are then gone), for `boundMs` at most. Also before the first
// figures of a comparison, so that those do not count a thread that is about to end.
ProcessFigures measureSettled(unsigned boundMs = 3000);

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
