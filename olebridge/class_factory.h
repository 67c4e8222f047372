// ServerClassFactory: the module's one IClassFactory. It does not build automation objects
// itself: each CreateInstance meets the host through its three events, has the host's script
// services create the object, and registers that object as the running object of the class.
//
// Layout: the interface table pointer, then refCount; the table holds QueryInterface, AddRef,
// Release, CreateInstance and LockServer, in that order, and no destructor. The module takes no
// reference of its own: the class-object registration takes the first. The Release that brings
// the count to 0 frees the object and clears ModuleState::classFactoryP.
//
// Threads: created and called on the server thread only (a single-threaded apartment), so the
// count changes with plain increments.
#pragma once

#include <windows.h>

namespace olebridge {

class ServerClassFactory final : public IClassFactory {
 public:
  // refCount starts at 0; clears classFactoryP, both registration cookies and runningObjectP.
  ServerClassFactory() noexcept;
  ServerClassFactory(const ServerClassFactory&) = delete;
  ServerClassFactory& operator=(const ServerClassFactory&) = delete;

  // IID_IUnknown and IID_IClassFactory: stores this object, takes a reference, S_OK. Any other
  // id: stores null, E_NOINTERFACE. A null output pointer: E_POINTER.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) noexcept override;
  ULONG STDMETHODCALLTYPE AddRef() noexcept override;
  ULONG STDMETHODCALLTYPE Release() noexcept override;

  // Stores null in `object`, runs the host handshake (reset release, set request, wait for the
  // grant without a time limit, reset request, set release), then:
  //  - an outer object with an id other than IID_IUnknown: CLASS_E_NOAGGREGATION;
  //  - orvScript_init or orvScript_initOleAutomation returning anything but 0: E_OUTOFMEMORY,
  //    output null, the running object unchanged;
  //  - else revokes the previous running object and registers the new one; returns the
  //    registration's result. If the registration fails, the new object is released, the output
  //    is null and nothing is registered as running.
  // A null `object`: E_POINTER, without a handshake.
  // Once a quit has been asked (serverIsStopping): CO_E_SERVER_STOPPING, output null. Asked
  // before the call, there is no handshake; asked during the wait for the grant, the handshake
  // still ends with the release, so the host is left with no raised request. No host script
  // service is called and nothing is registered after the quit was asked; an object that the
  // host created just before is given back to it.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid,
                                           void** object) noexcept override;

  // S_OK for either flag; the module keeps no lock count.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) noexcept override;

 private:
  ~ServerClassFactory() = default;

  ULONG refCount_;
};

}  // namespace olebridge
