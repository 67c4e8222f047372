#include "call_rejecting_filter.h"

#include <new>

namespace olebridge {

CallRejectingFilter* CallRejectingFilter::create() noexcept {
  return new (std::nothrow) CallRejectingFilter();
}

HRESULT STDMETHODCALLTYPE CallRejectingFilter::QueryInterface(REFIID iid, void** object) noexcept {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMessageFilter)) {
    *object = static_cast<IMessageFilter*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CallRejectingFilter::AddRef() noexcept {
  return ++refCount_;
}

ULONG STDMETHODCALLTYPE CallRejectingFilter::Release() noexcept {
  const ULONG count = --refCount_;
  if (count == 0) delete this;
  return count;
}

DWORD STDMETHODCALLTYPE
CallRejectingFilter::HandleInComingCall(DWORD /*callType*/, HTASK /*caller*/, DWORD /*tickCount*/,
                                        LPINTERFACEINFO /*interfaceInfo*/) noexcept {
  return SERVERCALL_REJECTED;
}

DWORD STDMETHODCALLTYPE CallRejectingFilter::RetryRejectedCall(HTASK /*callee*/,
                                                               DWORD /*tickCount*/,
                                                               DWORD /*rejectType*/) noexcept {
  return static_cast<DWORD>(-1);
}

DWORD STDMETHODCALLTYPE CallRejectingFilter::MessagePending(HTASK /*callee*/, DWORD /*tickCount*/,
                                                            DWORD /*pendingType*/) noexcept {
  return PENDINGMSG_WAITDEFPROCESS;
}

}  // namespace olebridge
