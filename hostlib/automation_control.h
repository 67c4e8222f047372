// The stand-in host library's control of its automation side, for `orvhost serve` and the
// tests: the three host events with the thread that grants requests, the script services'
// failure modes, and what the host saw (counts and a log). Not part of the real host's exports.
// Windows only.
//
// The events: requestEvent (item 131) and releaseEvent (132) are manual-reset, grantEvent (133)
// is auto-reset, so the module's wait consumes each grant. releaseEvent starts out set, so a
// module that fails to reset it before its request shows up in the log.
//
// The log holds one line per step that the host saw, in order:
//   data N                       orvWin32_getInternalData for item N
//   request release=reset|set    the handshake thread saw requestEvent (and the release state)
//   grant | withheld             it set grantEvent, or (grant mode never) did not
//   release request=reset|set    it saw releaseEvent (and whether the request was withdrawn)
//   release missing              no release came within 10 s of a grant
//   stopped                      the thread was stopped while a request was open (withheld or
//                                waiting for its release); nothing of it is awaited any more
//   init | init failed           orvScript_init
//   automation outer=null|set iid=NAME -> object N | failed | returned 1
//                                orvScript_initOleAutomation; NAME is IUnknown, IDispatch or
//                                the id in braces
//   execute "TEXT"               the automation object's Execute method
// The host services wait (up to 5 s) until the handshake thread has logged the release of the
// last request, so the lines of one creation always appear in this order.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "orv_abi.h"

extern "C" {

enum OrvScriptFailure : std::int32_t {
  ORV_SCRIPT_OK = 0,
  ORV_SCRIPT_FAIL_INIT = 1,           // orvScript_init returns non-zero
  ORV_SCRIPT_FAIL_AUTOMATION = 2,     // orvScript_initOleAutomation returns E_FAIL
  ORV_SCRIPT_REFUSE_MARSHAL = 3,      // new objects refuse to be marshalled (IMarshal fails), so
                                      // that registering them as the running object fails
  ORV_SCRIPT_AUTOMATION_S_FALSE = 4,  // orvScript_initOleAutomation stores a new object in the
                                      // output and returns 1 (S_FALSE): a success code to COM,
                                      // but not 0, so a failure to the module. The host keeps
                                      // that object (its Id is not used up, and it is not counted
                                      // as created) and frees it in orvHost_stopAutomation.
};

struct OrvAutomationCounts {
  std::int32_t requests;        // requests the handshake thread saw
  std::int32_t grants;          // grants it gave
  std::int32_t releases;        // releases it saw
  std::int32_t scriptInits;     // calls of orvScript_init
  std::int32_t objectsCreated;  // automation objects created (the last one's Id)
  std::int32_t liveObjects;     // automation objects not yet freed
};

// Creates the events (once) and starts the handshake thread. `grantAutomatically` 0 means the
// thread withholds every grant (until orvHost_grantPending). Returns 0, or -1 when an event or
// the thread cannot be made. A running thread is stopped first.
ORV_EXPORT std::int32_t ORV_CDECL orvHost_startAutomation(std::int32_t grantAutomatically);

// Stops the handshake thread (waits up to 5 s). A request that the thread had seen and not yet
// seen released counts as settled from then on (log line "stopped"). A thread that does not end
// in time keeps its handles; it ends by itself at its next wait. The events stay: a module may
// still hold them. Frees the objects kept for ORV_SCRIPT_AUTOMATION_S_FALSE.
ORV_EXPORT void ORV_CDECL orvHost_stopAutomation();

// Grants the request that the thread is withholding now, if any; 1 if one was granted.
ORV_EXPORT std::int32_t ORV_CDECL orvHost_grantPending();

ORV_EXPORT void ORV_CDECL orvHost_setScriptFailure(std::int32_t failure);

ORV_EXPORT void ORV_CDECL orvHost_automationCounts(OrvAutomationCounts* counts);

// Copies the log ('\n' after each line) into `buffer` (at most size - 1 bytes, zero-terminated
// when size > 0) and returns the log's full length.
ORV_EXPORT std::uint32_t ORV_CDECL orvHost_copyAutomationLog(char* buffer, std::uint32_t size);
ORV_EXPORT void ORV_CDECL orvHost_clearAutomationLog();

// `hook(context)` runs once, on the thread that makes the next orvScript_init call, before that
// call does anything else; then it is cleared. Null clears it.
using OrvScriptHook = void(ORV_CDECL*)(void* context);
ORV_EXPORT void ORV_CDECL orvHost_onNextScriptInit(OrvScriptHook hook, void* context);
}

// The whole log as one string. The log may grow between asking for its length and copying it;
// then it is copied again, so the text never ends in padding.
namespace orvhost {
inline std::string automationLogText() {
  std::string text;
  for (;;) {
    const std::uint32_t length = orvHost_copyAutomationLog(nullptr, 0);
    text.assign(static_cast<std::size_t>(length) + 1, '\0');
    const std::uint32_t full =
        orvHost_copyAutomationLog(text.data(), static_cast<std::uint32_t>(text.size()));
    if (full <= length) {
      text.resize(full);
      return text;
    }
  }
}
}  // namespace orvhost
