/*
 * Implements a COM message filter that refuses incoming calls and leaves outgoing ones to default
 * handling, living by a plain reference count.
 */
#include "call_rejecting_filter.h"

#include <new>

namespace olebridge {

// An empty result is tolerated: withdrawRegistrations then goes on without a filter.
orv::ComPtr<IMessageFilter> CallRejectingFilter::create() noexcept {
  // Made with no reference; the owner takes the first.
  return orv::ComPtr<IMessageFilter>(new (std::nothrow) CallRejectingFilter());
}

HRESULT STDMETHODCALLTYPE CallRejectingFilter::QueryInterface(REFIID iid, void** object) noexcept {
  return orv::queryInterface({{&IID_IUnknown, this}, {&IID_IMessageFilter, this}}, iid, object);
}

ULONG STDMETHODCALLTYPE CallRejectingFilter::AddRef() noexcept {
  return ++refCount_;
}

ULONG STDMETHODCALLTYPE CallRejectingFilter::Release() noexcept {
  // Kept in a local because the member no longer exists after the delete.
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
  // COM takes -1 as giving up, so the caller gets the rejection at once; a value from 0 up would
  // ask for another try.
  return static_cast<DWORD>(-1);
}

DWORD STDMETHODCALLTYPE CallRejectingFilter::MessagePending(HTASK /*callee*/, DWORD /*tickCount*/,
                                                            DWORD /*pendingType*/) noexcept {
  return PENDINGMSG_WAITDEFPROCESS;
}

}  // namespace olebridge
