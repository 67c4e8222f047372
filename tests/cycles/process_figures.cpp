/*
 * Takes a snapshot of what the calling process holds and turns two snapshots into a change that
 * can be printed or judged. measureProcess counts threads and handles first, then walks memory and
 * the heaps; the settling functions repeat it until the process is quiet, and difference and
 * describeChange compare the results. The handle buffer, the type names and the source text
 * outlive each call without a lock, so two threads must not measure at once. They are heap blocks
 * too, so a first measurement should be made and dropped before those that are compared.
 */
#include "process_figures.h"

#include <windows.h>
// After windows.h, which they need.
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace cycles {
namespace {

// NtQuerySystemInformation(SystemExtendedHandleInformation): every open handle of the system.
constexpr ULONG kSystemExtendedHandleInformation = 64;
// NtQueryObject(ObjectTypeInformation): the type name first, as a UNICODE_STRING.
constexpr ULONG kObjectTypeInformation = 2;
// The one failure that countHandlesByType answers with a larger buffer; any other nonzero status
// ends its attempt.
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);

// Laid over bytes that ntdll writes, so the order and width of the fields must stay as they are,
// including the fields that nothing here reads. The pointer-sized ones make an entry 40 bytes in a
// 64-bit build and 28 in a 32-bit one.
struct HandleEntry {
  void* object;
  ULONG_PTR processId;
  ULONG_PTR handleValue;
  ULONG grantedAccess;
  USHORT creatorBackTraceIndex;
  USHORT objectTypeIndex;
  ULONG handleAttributes;
  ULONG reserved;
};

// The array bound of 1 is nominal: `count` entries follow one another in the buffer, and
// countHandlesByType indexes past the first.
struct HandleTable {
  ULONG_PTR count;
  ULONG_PTR reserved;
  HandleEntry entries[1];
};

struct CountedString {
  USHORT length;  // in bytes
  USHORT maximumLength;
  const wchar_t* buffer;
};

using QuerySystemInformation = LONG(NTAPI*)(ULONG, void*, ULONG, ULONG*);
using QueryObject = LONG(NTAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);

// Rewritten by each measureProcess after its heap walk, so the block that the first text takes
// shows up only in the next measurement.
std::string sources;

// Null when ntdll does not export the name; callers test for that before they call.
template <typename Function>
Function ntdllFunction(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), name)));
}

// The handle must belong to this process, since NtQueryObject resolves it here. A name is read by
// its length, not up to a terminator: a length of 10 bytes gives the 5 characters of "Event". When
// the query fails or the name is empty, the index stands in, as in "type 7".
std::string typeName(HANDLE handle, USHORT typeIndex) {
  static const auto queryObject = ntdllFunction<QueryObject>("NtQueryObject");
  alignas(8) char info[512];
  ULONG length = 0;
  if (queryObject != nullptr &&
      queryObject(handle, kObjectTypeInformation, info, sizeof info, &length) == 0) {
    const auto* name = reinterpret_cast<const CountedString*>(info);
    std::string text;
    for (USHORT i = 0; i < name->length / 2; ++i) {
      text += name->buffer[i] < 128 ? static_cast<char>(name->buffer[i]) : '?';
    }
    if (!text.empty()) return text;
  }
  return "type " + std::to_string(typeIndex);
}

// This process's entries in the system handle table, by type; false when the table is not there.
bool countHandlesByType(ProcessFigures& figures, std::int64_t& total) {
  static const auto query = ntdllFunction<QuerySystemInformation>("NtQuerySystemInformation");
  if (query == nullptr) return false;
  // Kept between calls: a buffer grown during a measurement would show as heap.
  static std::vector<char> buffer(1 << 16);
  // Names by type index, so that NtQueryObject runs once for each type and not for each handle.
  static std::map<USHORT, std::string> names;
  for (;;) {
    ULONG length = 0;
    const LONG status = query(kSystemExtendedHandleInformation, buffer.data(),
                              static_cast<ULONG>(buffer.size()), &length);
    // The buffer doubles from 64 KiB, at most ten times; a table that does not fit in 64 MiB falls
    // through to the failure return below.
    if (status == kStatusInfoLengthMismatch && buffer.size() < (64u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status != 0) return false;
    break;
  }
  const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
  const ULONG_PTR self = GetCurrentProcessId();
  total = 0;
  for (ULONG_PTR i = 0; i < table->count; ++i) {
    const HandleEntry& entry = table->entries[i];
    if (entry.processId != self) continue;
    ++total;
    auto named = names.find(entry.objectTypeIndex);
    if (named == names.end()) {
      const HANDLE handle = reinterpret_cast<HANDLE>(entry.handleValue);
      named = names.emplace(entry.objectTypeIndex, typeName(handle, entry.objectTypeIndex)).first;
    }
    figures.addHandles(named->second.c_str(), 1);
  }
  return true;
}

// The snapshot lists the threads of the whole system whatever process id is passed, hence the
// comparison with the owner. It is closed before returning, so its handle is not among those
// measureProcess counts next. Gives 0 when no snapshot can be had.
std::int64_t countThreads() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, /*th32ProcessID=*/0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  THREADENTRY32 entry = {};
  // Thread32First fails unless the size is set beforehand.
  entry.dwSize = sizeof entry;
  std::int64_t count = 0;
  const DWORD self = GetCurrentProcessId();
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == self) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

struct HeapFigures {
  std::int64_t busyBytes = 0;       // in blocks handed out
  std::int64_t committedBytes = 0;  // committed in the heaps' regions
};

// Each heap stays locked during its walk, so that other threads cannot change it between two
// entries. A heap that cannot be locked adds to neither figure, which leaves its committed memory
// in privateBytes.
HeapFigures walkHeaps() {
  HANDLE heaps[256];
  const DWORD count = GetProcessHeaps(256, heaps);
  HeapFigures figures;
  for (DWORD i = 0; i < count && i < 256; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heaps[i], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) figures.busyBytes += entry.cbData;
      // The Region member is meaningful only for entries with this flag; other entries use the
      // same storage differently.
      if (entry.wFlags & PROCESS_HEAP_REGION)
        figures.committedBytes += entry.Region.dwCommittedSize;
    }
    HeapUnlock(heaps[i]);
  }
  return figures;
}

// Committed private memory, leaving out the calling thread's own stack: it commits as calls go
// deeper and keeps what it committed, which says nothing of what a module left behind.
std::int64_t committedPrivateBytes() {
  MEMORY_BASIC_INFORMATION region = {};
  volatile int onThisStack = 0;
  VirtualQuery(const_cast<int*>(&onThisStack), &region, sizeof region);
  // All parts of a stack, committed or merely reserved, share one allocation base, so this one
  // address identifies the whole of it.
  const void* ownStack = region.AllocationBase;
  std::int64_t bytes = 0;
  for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;) {
    // MEM_PRIVATE leaves out module images and mapped files.
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE &&
        region.AllocationBase != ownStack) {
      bytes += region.RegionSize;
    }
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    // Stops the walk if the next address wraps round or fails to advance.
    if (next <= at) break;
    at = next;
  }
  return bytes;
}

std::string signedText(std::int64_t v) {
  return (v >= 0 ? "+" : "") + std::to_string(v);
}

}  // namespace

std::int64_t ProcessFigures::handlesOf(const char* type) const {
  for (int i = 0; i < handleTypes; ++i) {
    if (std::strcmp(byType[i].type, type) == 0) return byType[i].count;
  }
  return 0;
}

void ProcessFigures::addHandles(const char* type, std::int64_t count) {
  for (int i = 0; i < handleTypes; ++i) {
    if (std::strcmp(byType[i].type, type) == 0) {
      byType[i].count += count;
      return;
    }
  }
  // With the table full, a further type is dropped here, while the total in `handles` still
  // includes it.
  if (handleTypes == kMaxHandleTypes) return;
  HandleCount& added = byType[handleTypes++];
  std::snprintf(added.type, sizeof added.type, "%s", type);
  added.count = count;
}

ProcessFigures measureProcess() {
  ProcessFigures f;
  f.threads = countThreads();
  DWORD handles = 0;
  std::int64_t listed = 0;
  const bool haveTable = countHandlesByType(f, listed);
  const bool haveCount = GetProcessHandleCount(GetCurrentProcess(), &handles) && handles != 0;
  f.handles = haveCount ? handles : listed;
  // Nothing in between allocates: both walks see the same heaps.
  const std::int64_t committed = committedPrivateBytes();
  const HeapFigures heaps = walkHeaps();
  f.heapBytes = heaps.busyBytes;
  // Heap regions are private memory too and were counted in `committed`: 10,000,000 bytes
  // committed, 4,000,000 of them in heaps, leave 6,000,000.
  f.privateBytes = committed - heaps.committedBytes;

  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  // Asked only for the wording of the source text; PrivateUsage enters no figure.
  const bool haveUsage =
      K32GetProcessMemoryInfo(GetCurrentProcess(),
                              reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory) &&
      memory.PrivateUsage != 0;
  sources = std::string(haveCount   ? "handles from GetProcessHandleCount"
                        : haveTable ? "handles from the system handle table"
                                      " (GetProcessHandleCount reads 0)"
                                    : "no handle count") +
            (haveTable ? "" : ", no counts by type") +
            "; private bytes from committed private regions outside the heaps" +
            (haveUsage ? "" : " (PrivateUsage reads 0)");
  return f;
}

ProcessFigures measureSettled(unsigned quietMs, unsigned boundMs) {
  const DWORD start = GetTickCount();
  ProcessFigures last = measureProcess();
  DWORD sameSince = start;
  for (;;) {
    Sleep(100);
    const ProcessFigures now = measureProcess();
    const DWORD at = GetTickCount();
    // Any change restarts the quiet period, while heap and private bytes may still move. With the
    // defaults, a change seen at 200 ms puts the earliest return at about 500 ms.
    if (now.threads != last.threads || now.handles != last.handles) sameSince = at;
    // Unsigned subtraction stays right when the tick count wraps. At the bound the latest figures
    // are returned even if unsettled.
    if (at - sameSince >= quietMs || at - start >= boundMs) return now;
    last = now;
  }
}

// Settling comes on top of boundMs. If the bound passes first, the extra threads are simply part
// of the figures returned.
ProcessFigures measureWithThreadsAtMost(std::int64_t threads, unsigned boundMs) {
  const DWORD start = GetTickCount();
  while (countThreads() > threads && GetTickCount() - start < boundMs) Sleep(100);
  return measureSettled();
}

std::string figureSources() {
  return sources;
}

std::string describe(const ProcessFigures& f) {
  return "handles " + std::to_string(f.handles) + ", threads " + std::to_string(f.threads) +
         ", heap " + std::to_string(f.heapBytes) + " B, private " + std::to_string(f.privateBytes) +
         " B";
}

ProcessFigures difference(const ProcessFigures& before, const ProcessFigures& after) {
  ProcessFigures d;
  d.handles = after.handles - before.handles;
  d.threads = after.threads - before.threads;
  d.heapBytes = after.heapBytes - before.heapBytes;
  d.privateBytes = after.privateBytes - before.privateBytes;
  for (int i = 0; i < after.handleTypes; ++i) {
    const HandleCount& now = after.byType[i];
    const std::int64_t change = now.count - before.handlesOf(now.type);
    if (change != 0) d.addHandles(now.type, change);
  }
  // The first pass misses types that have vanished, so they are added here as losses. Event 5 and
  // File 2 before, Event 6 after, give Event +1 and File -2.
  for (int i = 0; i < before.handleTypes; ++i) {
    const HandleCount& then = before.byType[i];
    if (after.handlesOf(then.type) == 0) d.addHandles(then.type, -then.count);
  }
  return d;
}

std::string describeChange(const ProcessFigures& before, const ProcessFigures& after) {
  const ProcessFigures d = difference(before, after);
  std::string types;
  for (int i = 0; i < d.handleTypes; ++i) {
    // The first type opens the bracket, which is closed below only if it was opened; without
    // changed types the text has none.
    types += (types.empty() ? " (" : ", ") + std::string(d.byType[i].type) + " " +
             signedText(d.byType[i].count);
  }
  if (!types.empty()) types += ")";
  return "handles " + signedText(d.handles) + types + ", threads " + signedText(d.threads) +
         ", heap " + signedText(d.heapBytes) + " B, private " + signedText(d.privateBytes) + " B";
}

}  // namespace cycles
