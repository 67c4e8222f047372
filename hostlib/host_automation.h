// What the stand-in host's automation files share inside the library: the log, the counters,
// the failure mode and the wait for the handshake thread. Windows only.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace orvhost {

struct AutomationCounters {
  std::atomic<std::int32_t> requests{0};
  std::atomic<std::int32_t> grants{0};
  std::atomic<std::int32_t> releases{0};
  std::atomic<std::int32_t> scriptInits{0};
  std::atomic<std::int32_t> objectsCreated{0};
  std::atomic<std::int32_t> liveObjects{0};
  std::atomic<std::int32_t> scriptFailure{0};  // an OrvScriptFailure
};

AutomationCounters& automationCounters();

// Appends one line to the automation log.
void automationLog(const std::string& line);

// Waits (up to 5 s) until the handshake thread has seen the release of every request it saw,
// so that the caller's log lines come after those of the handshake.
void waitForHandshakeToSettle();

// The three event handles, null before orvHost_startAutomation.
HANDLE hostEvent(std::int32_t item);

// Creates an automation object (automation_object.cpp): `iid` of a new object at `object`, S_OK,
// or a failure with null there. With `outer`, only IID_IUnknown may be asked for; the object is
// then aggregated. `id` is its Id property.
HRESULT createAutomationObject(IUnknown* outer, REFIID iid, void** object, std::int32_t id,
                               bool refuseMarshal);

// "IUnknown", "IDispatch" or the id in braces.
std::string interfaceName(REFIID iid);

// Releases the objects that orvScript_initOleAutomation stored and kept while failing with
// ORV_SCRIPT_AUTOMATION_S_FALSE (script_services.cpp).
void releaseKeptObjects();

}  // namespace orvhost
