// The stand-in host's events, the thread that answers each request with a grant, and the log of
// what the host saw.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "automation_control.h"
#include "host_automation.h"
#include "host_services.h"
#include "unique_handle.h"

namespace orvhost {
namespace {

constexpr DWORD kReleaseWaitMilliseconds = 10000;
constexpr DWORD kStopWaitMilliseconds = 5000;
constexpr auto kSettleWait = std::chrono::seconds(5);

struct AutomationHost {
  std::mutex mutex;  // guards log and requestOpen
  std::condition_variable settled;
  std::string log;
  // From the moment the handshake thread sees a request until it sees its release (or gives up
  // on it, or is stopped): the host services wait for this to clear.
  bool requestOpen = false;
  // The events live as long as the library: a module may hold their handles at any time.
  HANDLE requestEvent = nullptr;
  HANDLE releaseEvent = nullptr;
  HANDLE grantEvent = nullptr;
  HANDLE grantNowEvent = nullptr;  // orvHost_grantPending
  orv::UniqueHandle stopEvent;
  orv::UniqueHandle thread;
  std::atomic<bool> grantAutomatically{true};
  std::atomic<bool> withholding{false};
};

AutomationHost& automationHost() {
  static AutomationHost host;
  return host;
}

bool isSet(HANDLE event) {
  return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

// Ends the open request, if any, with `line` in the log, and wakes the services waiting for it.
void settleRequest(const std::string& line) {
  AutomationHost& host = automationHost();
  {
    std::lock_guard<std::mutex> lock(host.mutex);
    if (!host.requestOpen) return;
    host.requestOpen = false;
    host.log += line;
    host.log += '\n';
  }
  host.settled.notify_all();
}

// The handshake thread: for each request, a grant (or none), then the release. Stopped in the
// middle of a request, it settles that request, so that no host service waits for it.
DWORD WINAPI handshakeThread(void* /*parameter*/) {
  AutomationHost& host = automationHost();
  AutomationCounters& counts = automationCounters();
  const HANDLE stop = host.stopEvent.get();
  for (;;) {
    const HANDLE requestOrStop[] = {stop, host.requestEvent};
    if (WaitForMultipleObjects(2, requestOrStop, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return 0;
    {
      std::lock_guard<std::mutex> lock(host.mutex);
      host.log +=
          std::string("request release=") + (isSet(host.releaseEvent) ? "set" : "reset") + "\n";
      host.requestOpen = true;
      ++counts.requests;
    }
    if (!host.grantAutomatically) {
      automationLog("withheld");
      host.withholding = true;
      const HANDLE grantNowOrStop[] = {stop, host.grantNowEvent};
      const DWORD woken = WaitForMultipleObjects(2, grantNowOrStop, FALSE, INFINITE);
      host.withholding = false;
      if (woken != WAIT_OBJECT_0 + 1) {
        settleRequest("stopped");
        return 0;
      }
    }
    automationLog("grant");
    ++counts.grants;
    SetEvent(host.grantEvent);
    const HANDLE releaseOrStop[] = {stop, host.releaseEvent};
    const DWORD released =
        WaitForMultipleObjects(2, releaseOrStop, FALSE, kReleaseWaitMilliseconds);
    if (released == WAIT_OBJECT_0) {
      settleRequest("stopped");
      return 0;
    }
    ++counts.releases;  // a missing release counts as seen, so that nothing waits for it again
    if (released == WAIT_OBJECT_0 + 1) {
      settleRequest(std::string("release request=") + (isSet(host.requestEvent) ? "set" : "reset"));
    } else {
      settleRequest("release missing");
    }
  }
}

}  // namespace

AutomationCounters& automationCounters() {
  static AutomationCounters counters;
  return counters;
}

void automationLog(const std::string& line) {
  AutomationHost& host = automationHost();
  std::lock_guard<std::mutex> lock(host.mutex);
  host.log += line;
  host.log += '\n';
}

void waitForHandshakeToSettle() {
  AutomationHost& host = automationHost();
  std::unique_lock<std::mutex> lock(host.mutex);
  host.settled.wait_for(lock, kSettleWait, [&] { return !host.requestOpen; });
}

HANDLE hostEvent(std::int32_t item) {
  AutomationHost& host = automationHost();
  switch (item) {
    case 131:
      return host.requestEvent;
    case 132:
      return host.releaseEvent;
    case 133:
      return host.grantEvent;
    default:
      return nullptr;
  }
}

}  // namespace orvhost

using orvhost::automationCounters;
using orvhost::automationHost;

std::int32_t ORV_CDECL orvWin32_getInternalData(void* result, std::int32_t size, std::int32_t item,
                                                std::int32_t /*reserved1*/,
                                                std::int32_t /*reserved2*/) {
  orvhost::waitForHandshakeToSettle();
  orvhost::automationLog("data " + std::to_string(item));
  // Only the event items are known, and only a 4-byte slot can take a handle.
  if (result == nullptr || size != static_cast<std::int32_t>(sizeof(HANDLE))) return -1;
  if (item < 131 || item > 133) return -1;
  const HANDLE handle = orvhost::hostEvent(item);
  std::memcpy(result, &handle, sizeof handle);
  return 0;
}

std::int32_t ORV_CDECL orvHost_startAutomation(std::int32_t grantAutomatically) {
  orvHost_stopAutomation();
  auto& host = automationHost();
  if (host.requestEvent == nullptr) {
    host.requestEvent =
        CreateEventA(nullptr, /*bManualReset=*/TRUE, /*bInitialState=*/FALSE, nullptr);
    host.releaseEvent =
        CreateEventA(nullptr, /*bManualReset=*/TRUE, /*bInitialState=*/TRUE, nullptr);
    host.grantEvent =
        CreateEventA(nullptr, /*bManualReset=*/FALSE, /*bInitialState=*/FALSE, nullptr);
    host.grantNowEvent =
        CreateEventA(nullptr, /*bManualReset=*/FALSE, /*bInitialState=*/FALSE, nullptr);
  }
  host.stopEvent.reset(
      CreateEventA(nullptr, /*bManualReset=*/TRUE, /*bInitialState=*/FALSE, nullptr));
  if (host.requestEvent == nullptr || host.releaseEvent == nullptr || host.grantEvent == nullptr ||
      host.grantNowEvent == nullptr || !host.stopEvent) {
    return -1;
  }
  host.grantAutomatically = grantAutomatically != 0;
  host.thread.reset(CreateThread(nullptr, 0, orvhost::handshakeThread, nullptr, 0, nullptr));
  return host.thread ? 0 : -1;
}

void ORV_CDECL orvHost_stopAutomation() {
  auto& host = automationHost();
  if (host.thread) {
    SetEvent(host.stopEvent.get());
    if (WaitForSingleObject(host.thread.get(), orvhost::kStopWaitMilliseconds) == WAIT_OBJECT_0) {
      host.thread.reset();
      host.stopEvent.reset();
    } else {
      // Still running: it may be about to wait on its stop event, which stays set and open, so
      // that it ends there. Closing the handles now could hand their values to new objects.
      host.thread.release();
      host.stopEvent.release();
      // Nobody answers its request any more.
      orvhost::settleRequest("stopped");
    }
  }
  orvhost::releaseKeptObjects();
}

std::int32_t ORV_CDECL orvHost_grantPending() {
  auto& host = automationHost();
  if (!host.withholding) return 0;
  SetEvent(host.grantNowEvent);
  return 1;
}

void ORV_CDECL orvHost_setScriptFailure(std::int32_t failure) {
  automationCounters().scriptFailure = failure;
}

void ORV_CDECL orvHost_automationCounts(OrvAutomationCounts* counts) {
  if (counts == nullptr) return;
  const auto& c = automationCounters();
  counts->requests = c.requests;
  counts->grants = c.grants;
  counts->releases = c.releases;
  counts->scriptInits = c.scriptInits;
  counts->objectsCreated = c.objectsCreated;
  counts->liveObjects = c.liveObjects;
}

std::uint32_t ORV_CDECL orvHost_copyAutomationLog(char* buffer, std::uint32_t size) {
  auto& host = automationHost();
  std::lock_guard<std::mutex> lock(host.mutex);
  const auto length = static_cast<std::uint32_t>(host.log.size());
  if (buffer != nullptr && size > 0) {
    const std::uint32_t copied = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, host.log.data(), copied);
    buffer[copied] = 0;
  }
  return length;
}

void ORV_CDECL orvHost_clearAutomationLog() {
  auto& host = automationHost();
  std::lock_guard<std::mutex> lock(host.mutex);
  host.log.clear();
}
