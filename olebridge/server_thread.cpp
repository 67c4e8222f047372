// The server thread and the two exports that start and stop it.
#include <windows.h>

#include <new>

#include "automation_server.h"
#include "call_rejecting_filter.h"
#include "class_factory.h"
#include "com_objects.h"

namespace olebridge {

ModuleState& moduleState() {
  static ModuleState state;
  return state;
}

bool serverIsStopping() {
  return !moduleState().phases.servesCreations();
}

namespace {

// While withdrawing: the queue counts as settled once no message came for this long, and the
// thread stops answering after this long in any case.
constexpr DWORD kDrainQuietMilliseconds = 200;
constexpr DWORD kDrainMostMilliseconds = 2000;

// Withdraws the running-object registration and cuts the object off from its remote clients, so
// that their further calls fail at once instead of being queued for an apartment that is going
// away. The object itself lives on as long as someone in this process holds it.
void withdrawRunningObject() {
  ModuleState& state = moduleState();
  if (state.activeObjectCookie == 0) return;
  // Held across the revocation, which gives back the registration's reference.
  const orv::ComPtr<IUnknown> running = state.runningObjectP;
  RevokeActiveObject(state.activeObjectCookie, /*pvReserved=*/nullptr);
  state.activeObjectCookie = 0;
  state.runningObjectP = nullptr;
  if (running) CoDisconnectObject(running.Get(), /*dwReserved=*/0);
}

// Withdraws the class-object registration, then cuts off the clients that still hold the factory
// (their CreateInstance would otherwise be queued here). Without such clients the revocation gives
// back the last reference and the factory frees itself; it is not touched again.
void withdrawClassObject() {
  ModuleState& state = moduleState();
  if (state.classObjectCookie != 0) {
    CoRevokeClassObject(state.classObjectCookie);
    state.classObjectCookie = 0;
  }
  if (state.classFactoryP == nullptr) return;
  // Held across the disconnection, which drops the clients' references.
  const orv::ComPtr<IClassFactory> factory = state.classFactoryP;
  CoDisconnectObject(factory.Get(), /*dwReserved=*/0);
}

// Answers what is still queued for the apartment: calls sent before the disconnections, and calls
// on objects the module does not know (earlier objects that clients still hold), which the
// rejecting filter refuses. Each call reaches the apartment as a posted message whose sender
// waits for the answer without a time limit; one left in the queue when the apartment goes away
// would keep its client waiting for ever. Runs until no message came for a quiet spell (a client
// that has been refused stops calling), and for a bounded time in any case, so that a client that
// ignores the refusals cannot keep the thread alive. WM_QUIT from further quits is dropped here.
//
// What remains: a call that the platform accepts in the moment between the last look at the queue
// and the end of the apartment in OleUninitialize can still be lost.
void drainIncomingCalls() {
  const DWORD start = GetTickCount();
  MSG message;
  for (;;) {
    while (PeekMessageA(&message, /*hWnd=*/nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (GetTickCount() - start >= kDrainMostMilliseconds) return;
    if (MsgWaitForMultipleObjects(0, /*pHandles=*/nullptr, /*fWaitAll=*/FALSE,
                                  kDrainQuietMilliseconds, QS_ALLINPUT) == WAIT_TIMEOUT) {
      return;
    }
  }
}

// Withdraws what the server thread registered and undoes its OLE initialisation. Runs on the
// server thread, in the apartment that made the registrations, when its message loop has ended;
// the phase is no longer SERVING, so no creation can register anything meanwhile.
void withdrawRegistrations() {
  {
    const orv::ComPtr<IMessageFilter> filter = CallRejectingFilter::create();
    orv::ComPtr<IMessageFilter> previous;
    const bool filtering =
        filter && SUCCEEDED(CoRegisterMessageFilter(filter.Get(), previous.GetAddressOf()));

    withdrawClassObject();
    withdrawRunningObject();
    drainIncomingCalls();
    // Nothing can have registered meanwhile; checked all the same, since an entry left in the
    // running-object table would outlive this apartment for as long as the process keeps COM.
    withdrawRunningObject();

    if (filtering) CoRegisterMessageFilter(previous.Get(), /*lplpMessageFilter=*/nullptr);
  }
  // A factory or object that a client in this process still holds is cut off when the apartment
  // goes away: COM drops the references that it held for those clients. The module holds none.
  OleUninitialize();
}

// Ends the thread, giving back the module reference that ovAuto_initServer took for it, so that
// a host may unload the module as soon as the thread is gone.
[[noreturn]] void endServerThread(DWORD exitCode) {
  const HMODULE reference = moduleState().moduleReference;
  if (reference != nullptr) FreeLibraryAndExitThread(reference, exitCode);
  ExitThread(exitCode);
}

// Every client call on the factory is delivered through this loop. It ends with the WM_QUIT that
// ovAuto_quitServer posts after it has left SERVING; a WM_QUIT found while serving is one that an
// earlier quit posted before the thread started serving afresh, and is passed over. An error of
// GetMessageA (-1) ends the loop as a quit would, rather than spinning.
void runMessageLoop() {
  MSG message;
  for (;;) {
    const BOOL got = GetMessageA(&message, /*hWnd=*/nullptr, /*wMsgFilterMin=*/0,
                                 /*wMsgFilterMax=*/0);
    if (got == -1) {
      moduleState().phases.quit();
      return;
    }
    if (got == 0) {
      if (serverIsStopping()) return;
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

DWORD WINAPI serverThreadMain(void* /*parameter*/) {
  MSG message;
  // Gives the thread its message queue at once, so that a quit posted during start-up arrives.
  PeekMessageA(&message, /*hWnd=*/nullptr, WM_USER, WM_USER, PM_NOREMOVE);

  ModuleState& state = moduleState();
  do {
    const HRESULT initialized = OleInitialize(/*pvReserved=*/nullptr);
    if (initialized != S_OK && initialized != S_FALSE) {
      state.phases.abandon();
      endServerThread(initialized);
    }
    auto* factory = new (std::nothrow) ServerClassFactory();
    state.classFactoryP = factory;
    if (factory != nullptr) {
      // The result is not looked at: a failed registration leaves the cookie 0, and the thread
      // runs its loop all the same.
      CoRegisterClassObject(kClsidAutomationServer, factory, CLSCTX_LOCAL_SERVER,
                            REGCLS_MULTIPLEUSE, &state.classObjectCookie);
    }
    // Refused when a quit came during the start-up: the loop then ends at that quit's WM_QUIT.
    state.phases.beginServing();
    runMessageLoop();
    withdrawRegistrations();
  } while (state.phases.finishWithdrawal());
  endServerThread(0);
}

bool threadHasEnded(const orv::UniqueHandle& thread) {
  return WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0;
}

void forgetEndedThread() {
  ModuleState& state = moduleState();
  state.serverThread.reset();
  state.serverThreadId = 0;
  state.phases.threadEnded();
}

}  // namespace

}  // namespace olebridge

using olebridge::moduleState;

bool ORV_CDECL ovAuto_initServer() noexcept {
  olebridge::ModuleState& state = moduleState();
  if (state.serverThread) {
    // One server at a time: a second thread would register the class again and overwrite the
    // first one's cookies, which could then never be revoked.
    if (!olebridge::threadHasEnded(state.serverThread)) {
      // It serves now, or will serve afresh after the withdrawal of a quit.
      if (state.phases.keepServing()) return false;
      // Ending: it has withdrawn everything and only gives back its module reference now.
      WaitForSingleObject(state.serverThread.get(), olebridge::kQuitWaitMilliseconds);
      if (!olebridge::threadHasEnded(state.serverThread)) return false;
    }
    olebridge::forgetEndedThread();
  }
  if (!state.phases.start()) return false;
  // The thread holds the module loaded until its very end (FreeLibraryAndExitThread).
  HMODULE reference = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(&ovAuto_initServer), &reference)) {
    reference = nullptr;
  }
  state.moduleReference = reference;
  DWORD threadId = 0;
  state.serverThread.reset(CreateThread(/*lpThreadAttributes=*/nullptr,
                                        olebridge::kServerThreadStackSize,
                                        olebridge::serverThreadMain, /*lpParameter=*/nullptr,
                                        /*dwCreationFlags=*/0, &threadId));
  if (!state.serverThread) {
    state.phases.startFailed();
    if (reference != nullptr) FreeLibrary(reference);
    state.moduleReference = nullptr;
  }
  state.serverThreadId = state.serverThread ? threadId : 0;
  return false;
}

std::int32_t ORV_CDECL ovAuto_quitServer() noexcept {
  olebridge::ModuleState& state = moduleState();
  const orv::UniqueHandle& thread = state.serverThread;
  if (!thread) return 0;
  // An ended thread first: its id may already belong to another thread, even the caller's.
  if (olebridge::threadHasEnded(thread)) {
    olebridge::forgetEndedThread();
    return 0;
  }
  // From here on no creation reaches the host's script services or registers an object, also
  // if this quit gives up waiting below.
  state.phases.quit();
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
    WaitForSingleObject(thread.get(), 10);
  }
  WaitForSingleObject(thread.get(), remaining());
  // A thread still waiting for a grant keeps its handle: a later quit waits for it again, and a
  // later init has it serve afresh after its withdrawal. It carries out this quit by itself once
  // the grant comes, since the quit message stays in its queue.
  if (olebridge::threadHasEnded(thread)) olebridge::forgetEndedThread();
  return 0;
}
