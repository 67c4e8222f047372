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
//   init | init failed           orvScript_init
//   automation outer=null|set iid=NAME -> object N | failed
//                                orvScript_initOleAutomation; NAME is IUnknown, IDispatch or
//                                the id in braces
//   execute "TEXT"               the automation object's Execute method
// The host services wait (up to 5 s) until the handshake thread has logged the release of the
// last request, so the lines of one creation always appear in this order.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>

#include "orv_abi.h"

extern "C" {

enum OrvScriptFailure : std::int32_t {
  ORV_SCRIPT_OK = 0,
  ORV_SCRIPT_FAIL_INIT = 1,        // orvScript_init returns non-zero
  ORV_SCRIPT_FAIL_AUTOMATION = 2,  // orvScript_initOleAutomation returns E_FAIL
  ORV_SCRIPT_REFUSE_MARSHAL = 3,   // new objects refuse to be marshalled (IMarshal fails), so
                                   // that registering them as the running object fails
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

// Stops the handshake thread (waits up to 5 s). The events stay: a module may still hold them.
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
