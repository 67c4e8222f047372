// The automation server's exports and the module state they share with the class factory.
//
// ovAuto_initServer starts one server thread: a single-threaded OLE apartment that registers the
// module's class factory under CLSID_AutomationServer for local-server clients and then runs a
// message loop, through which every client call on the factory arrives. ovAuto_quitServer hands
// the shutdown to that thread (revocations and OleUninitialize must happen in the apartment that
// made the registrations) and waits a bounded time for the thread to end.
//
// Threads: the host's thread calls the two exports, one call at a time. Everything else, every
// factory method included, runs on the server thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "orv_abi.h"

namespace olebridge {

// {142FBCB0-7F2E-11CE-B7DC-02608CDC24FA}: the class of the factory and of the running object.
inline constexpr CLSID kClsidAutomationServer = {
    0x142FBCB0, 0x7F2E, 0x11CE, {0xB7, 0xDC, 0x02, 0x60, 0x8C, 0xDC, 0x24, 0xFA}};

// Initial stack of the server thread; it grows on demand beyond this.
inline constexpr SIZE_T kServerThreadStackSize = 2048;

// How long ovAuto_quitServer waits for the server thread to end. A host that never grants a
// pending request keeps the thread inside CreateInstance; quit then returns after this time and
// the thread ends by itself once the request is granted.
inline constexpr DWORD kQuitWaitMilliseconds = 5000;

// Where the server thread is in its life. Only SERVING lets a creation go on: from the moment a
// quit is asked, CreateInstance refuses with CO_E_SERVER_STOPPING and calls no host service.
//   SERVING            the thread serves (or is starting to)
//   QUIT_REQUESTED     quit was asked; the thread withdraws its registrations and ends
//   RESTART_REQUESTED  quit was asked, then init: the thread withdraws and then serves afresh
//   ENDING             the thread has withdrawn everything and is about to end
enum ServerPhase : std::int32_t {
  SERVING = 0,
  QUIT_REQUESTED = 1,
  RESTART_REQUESTED = 2,
  ENDING = 3,
};

class ServerClassFactory;

// The module-wide state. The cookies, the factory pointer and the running object are written and
// read on the server thread only; the thread's handle, id and module reference belong to the
// host's thread, which calls the exports. `phase` is the one item both threads change; it moves
// only by atomic exchanges.
struct ModuleState {
  ServerClassFactory* classFactoryP = nullptr;  // the live factory, null once it freed itself
  DWORD classObjectCookie = 0;                  // class-object registration, 0 when none
  DWORD activeObjectCookie = 0;                 // running-object registration, 0 when none
  // The object registered as running, while activeObjectCookie is nonzero. The module holds no
  // reference of its own: the registration keeps it alive.
  IUnknown* runningObjectP = nullptr;
  HANDLE serverThreadHandle = nullptr;  // null when no server thread was started
  DWORD serverThreadId = 0;             // where quit posts WM_QUIT
  HMODULE moduleReference = nullptr;    // keeps the module loaded while the server thread runs
  std::atomic<std::int32_t> phase{SERVING};
};

ModuleState& moduleState();

// True from the moment a quit was asked of the running server (server thread).
bool serverIsStopping();

}  // namespace olebridge

extern "C" {

// Starts the server thread and returns at once, without waiting for it. While a server thread
// of an earlier call still serves, it starts nothing (that server keeps its registrations). If
// that thread is still carrying out a quit that timed out (it waits for a grant), the thread is
// asked to serve afresh once its withdrawal is done. The one-byte result is always 0.
ORV_EXPORT bool ORV_CDECL ovAuto_initServer() noexcept;

// Asks the server thread to withdraw the running-object and class-object registrations, undo
// its OLE initialisation and end, and waits up to kQuitWaitMilliseconds for it. Without a
// server thread it does nothing. Always returns 0.
ORV_EXPORT std::int32_t ORV_CDECL ovAuto_quitServer() noexcept;
}
