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

#include <cstdint>

#include "orv_abi.h"
#include "server_phases.h"
#include "unique_handle.h"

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

class ServerClassFactory;

// The module-wide state. The cookies, the factory pointer and the running object are written and
// read on the server thread only; the thread's handle, id and module reference belong to the
// host's thread, which calls the exports. `phases` is the one item both threads change
// (server_phases.h).
struct ModuleState {
  // The live factory, null once it freed itself. Not a reference: the factory's first reference
  // is its class-object registration's.
  ServerClassFactory* classFactoryP = nullptr;
  DWORD classObjectCookie = 0;   // class-object registration, 0 when none
  DWORD activeObjectCookie = 0;  // running-object registration, 0 when none
  // The object registered as running, while activeObjectCookie is nonzero. The module holds no
  // reference of its own: the registration keeps it alive.
  IUnknown* runningObjectP = nullptr;
  orv::UniqueHandle serverThread;     // empty when no server thread was started
  DWORD serverThreadId = 0;           // where quit posts WM_QUIT
  HMODULE moduleReference = nullptr;  // keeps the module loaded while the server thread runs
  ServerPhases phases;
};

ModuleState& moduleState();

// True from the moment a quit was asked of the running server (server thread): no creation may go
// on then.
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
