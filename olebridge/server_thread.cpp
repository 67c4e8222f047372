// The server thread and the two exports that start and stop it.
#include <windows.h>

#include <new>

#include "automation_server.h"
#include "class_factory.h"

namespace olebridge {

ModuleState& moduleState() {
  static ModuleState state;
  return state;
}

namespace {

// After the loop has ended: how long to wait for one more call that a client already sent, and
// how long to serve such calls at most.
constexpr DWORD kInFlightQuietMilliseconds = 100;
constexpr DWORD kInFlightMostMilliseconds = 1000;

// Answers the calls that clients sent before the registrations were withdrawn. Each incoming
// call reaches the apartment as a posted message, and the platform waits for the apartment to
// answer it; one left in the queue when the apartment goes away would keep its client waiting
// for ever. Stops once no message came for a short while, and after a bounded time in any case.
void serveCallsInFlight() {
  const DWORD start = GetTickCount();
  MSG message;
  while (GetTickCount() - start < kInFlightMostMilliseconds) {
    while (PeekMessageA(&message, /*hWnd=*/nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (MsgWaitForMultipleObjects(0, /*pHandles=*/nullptr, /*fWaitAll=*/FALSE,
                                  kInFlightQuietMilliseconds, QS_ALLINPUT) == WAIT_TIMEOUT) {
      return;
    }
  }
}

// Withdraws what the server thread registered and undoes its OLE initialisation. Runs on the
// server thread, in the apartment that made the registrations, when its message loop has ended.
void withdrawRegistrations() {
  ModuleState& state = moduleState();
  if (state.classObjectCookie != 0) {
    // Gives back the registration's reference; with no client holding the factory, the factory
    // frees itself here and is not touched again.
    CoRevokeClassObject(state.classObjectCookie);
    state.classObjectCookie = 0;
  }
  if (state.activeObjectCookie != 0) {
    RevokeActiveObject(state.activeObjectCookie, /*pvReserved=*/nullptr);
    state.activeObjectCookie = 0;
  }
  serveCallsInFlight();
  // A factory or object that a client still holds is disconnected when the apartment goes away:
  // COM drops the references that it held for those clients. The module holds none of its own.
  OleUninitialize();
}

// Ends the thread, giving back the module reference that ovAuto_initServer took for it, so that
// a host may unload the module as soon as the thread is gone.
[[noreturn]] void endServerThread(DWORD exitCode) {
  const HMODULE reference = moduleState().moduleReference;
  if (reference != nullptr) FreeLibraryAndExitThread(reference, exitCode);
  ExitThread(exitCode);
}

DWORD WINAPI serverThreadMain(void* /*parameter*/) {
  MSG message;
  // Gives the thread its message queue at once, so that a quit posted during start-up arrives.
  PeekMessageA(&message, /*hWnd=*/nullptr, WM_USER, WM_USER, PM_NOREMOVE);

  const HRESULT initialized = OleInitialize(/*pvReserved=*/nullptr);
  if (initialized != S_OK && initialized != S_FALSE) endServerThread(initialized);

  ModuleState& state = moduleState();
  auto* factory = new (std::nothrow) ServerClassFactory();
  state.classFactoryP = factory;
  if (factory != nullptr) {
    // The result is not looked at: a failed registration leaves the cookie 0, and the thread
    // runs its loop all the same.
    CoRegisterClassObject(kClsidAutomationServer, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                          &state.classObjectCookie);
  }

  // Every client call on the factory is delivered through this loop. It ends with WM_QUIT,
  // which ovAuto_quitServer posts; -1 (an error) ends it as well rather than spinning.
  while (GetMessageA(&message, /*hWnd=*/nullptr, /*wMsgFilterMin=*/0, /*wMsgFilterMax=*/0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  withdrawRegistrations();
  endServerThread(0);
}

bool threadHasEnded(HANDLE thread) {
  return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
}

void forgetEndedThread() {
  ModuleState& state = moduleState();
  CloseHandle(state.serverThreadHandle);
  state.serverThreadHandle = nullptr;
  state.serverThreadId = 0;
}

}  // namespace

}  // namespace olebridge

using olebridge::moduleState;

bool ORV_CDECL ovAuto_initServer() noexcept {
  olebridge::ModuleState& state = moduleState();
  if (state.serverThreadHandle != nullptr) {
    // One server at a time: a second thread would register the class again and overwrite the
    // first one's cookies, which could then never be revoked.
    if (!olebridge::threadHasEnded(state.serverThreadHandle)) return false;
    olebridge::forgetEndedThread();
  }
  // The thread holds the module loaded until its very end (FreeLibraryAndExitThread).
  HMODULE reference = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(&ovAuto_initServer), &reference)) {
    reference = nullptr;
  }
  state.moduleReference = reference;
  DWORD threadId = 0;
  const HANDLE thread = CreateThread(/*lpThreadAttributes=*/nullptr,
                                     olebridge::kServerThreadStackSize, olebridge::serverThreadMain,
                                     /*lpParameter=*/nullptr, /*dwCreationFlags=*/0, &threadId);
  if (thread == nullptr && reference != nullptr) {
    FreeLibrary(reference);
    state.moduleReference = nullptr;
  }
  state.serverThreadHandle = thread;
  state.serverThreadId = thread != nullptr ? threadId : 0;
  return false;
}

std::int32_t ORV_CDECL ovAuto_quitServer() noexcept {
  olebridge::ModuleState& state = moduleState();
  const HANDLE thread = state.serverThreadHandle;
  if (thread == nullptr) return 0;
  if (GetCurrentThreadId() == state.serverThreadId) {
    // Called from within a call that the server thread is serving: it shuts down once that
    // call has returned to its loop. Waiting here for it would wait for ourselves.
    PostQuitMessage(0);
    return 0;
  }
  const DWORD start = GetTickCount();
  auto remaining = [start]() -> DWORD {
    const DWORD spent = GetTickCount() - start;
    return spent < olebridge::kQuitWaitMilliseconds ? olebridge::kQuitWaitMilliseconds - spent : 0;
  };
  // Posting fails only while the thread has no message queue yet; it makes one first thing.
  while (!olebridge::threadHasEnded(thread) &&
         !PostThreadMessageA(state.serverThreadId, WM_QUIT, 0, 0) && remaining() > 0) {
    WaitForSingleObject(thread, 10);
  }
  WaitForSingleObject(thread, remaining());
  // A thread still waiting for a grant keeps its handle: a later start then starts nothing, and
  // a later quit waits for it again. It ends by itself when the grant comes, since the quit
  // message stays in its queue.
  if (olebridge::threadHasEnded(thread)) olebridge::forgetEndedThread();
  return 0;
}
