// ServerClassFactory: the host handshake, creation through the host's script services and the
// running-object registration.
#include "class_factory.h"

#include <cstdint>
#include <utility>

#include "automation_server.h"
#include "com_objects.h"
#include "host_services.h"

namespace olebridge {
namespace {

// Items of orvWin32_getInternalData: the host's event handles.
enum HostEventItem : std::int32_t {
  REQUEST_EVENT = 131,  // set by the module to ask for a creation
  RELEASE_EVENT = 132,  // set by the module once the request is withdrawn
  GRANT_EVENT = 133,    // set by the host to grant the request
};

HANDLE fetchHostEvent(HostEventItem item) {
  HANDLE handle = nullptr;  // stays null when the host supplies nothing
  orvWin32_getInternalData(&handle, sizeof handle, item, /*reserved1=*/0, /*reserved2=*/0);
  return handle;
}

// Meets the host before a creation. The results of the fetches, the event operations and the
// wait are not looked at: a missing handle makes its steps fail at once and the module goes on.
void runHostHandshake() {
  const HANDLE requestEvent = fetchHostEvent(REQUEST_EVENT);
  const HANDLE releaseEvent = fetchHostEvent(RELEASE_EVENT);
  const HANDLE grantEvent = fetchHostEvent(GRANT_EVENT);
  // The release stays unsignalled from before the request until the request is withdrawn, so
  // a host that sees it set knows the request is reset.
  ResetEvent(releaseEvent);
  SetEvent(requestEvent);
  WaitForSingleObject(grantEvent, INFINITE);
  ResetEvent(requestEvent);
  SetEvent(releaseEvent);
}

}  // namespace

ServerClassFactory::ServerClassFactory() noexcept : refCount_(0) {
  ModuleState& state = moduleState();
  state.classFactoryP = nullptr;
  state.classObjectCookie = 0;
  state.activeObjectCookie = 0;
  state.runningObjectP = nullptr;
}

HRESULT STDMETHODCALLTYPE ServerClassFactory::QueryInterface(REFIID iid, void** object) noexcept {
  return orv::queryInterface({{&IID_IUnknown, this}, {&IID_IClassFactory, this}}, iid, object);
}

ULONG STDMETHODCALLTYPE ServerClassFactory::AddRef() noexcept {
  return ++refCount_;
}

ULONG STDMETHODCALLTYPE ServerClassFactory::Release() noexcept {
  const ULONG count = --refCount_;
  if (count != 0) return count;
  ModuleState& state = moduleState();
  if (state.classFactoryP == this) state.classFactoryP = nullptr;
  delete this;
  return 0;
}

HRESULT STDMETHODCALLTYPE ServerClassFactory::CreateInstance(IUnknown* outer, REFIID iid,
                                                             void** object) noexcept {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // A quit may be asked at any point of a creation: while the grant is awaited, or while a
  // script service runs. From then on nothing more reaches the host or the running-object table,
  // since the host has been told the server is going away.
  if (serverIsStopping()) return CO_E_SERVER_STOPPING;
  runHostHandshake();
  if (serverIsStopping()) return CO_E_SERVER_STOPPING;
  // Refused after the handshake, so that the host sees every request run its whole course.
  if (outer != nullptr && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;

  std::int32_t unused1 = 0, unused2 = 0, unused3 = 0;
  if (orvScript_init(&unused1, &unused2, &unused3) != 0) return E_OUTOFMEMORY;
  if (serverIsStopping()) return CO_E_SERVER_STOPPING;
  // Only 0 is success: a nonzero result is a failure even where COM would read it as a success
  // code (S_FALSE), and whatever the host left in the output then is not the module's to use.
  if (orvScript_initOleAutomation(outer, &iid, object) != 0 || *object == nullptr) {
    // The host's own code is dropped. A host that reports success without an object has not
    // created one either.
    *object = nullptr;
    return E_OUTOFMEMORY;
  }
  // The host's reference to the new object is the module's until the client receives it: a
  // creation that does not reach the client gives it back.
  orv::ComPtr<IUnknown> created =
      orv::adoptReference(static_cast<IUnknown*>(std::exchange(*object, nullptr)));
  if (serverIsStopping()) return CO_E_SERVER_STOPPING;

  ModuleState& state = moduleState();
  if (state.activeObjectCookie != 0) {
    RevokeActiveObject(state.activeObjectCookie, /*pvReserved=*/nullptr);
  }
  state.activeObjectCookie = 0;
  state.runningObjectP = nullptr;
  const HRESULT registered = RegisterActiveObject(created.Get(), kClsidAutomationServer,
                                                  ACTIVEOBJECT_STRONG, &state.activeObjectCookie);
  if (FAILED(registered)) {
    state.activeObjectCookie = 0;
    return registered;
  }
  state.runningObjectP = created.Get();
  *object = created.Detach();  // the client's now
  return registered;
}

HRESULT STDMETHODCALLTYPE ServerClassFactory::LockServer(BOOL /*lock*/) noexcept {
  return S_OK;
}

}  // namespace olebridge
