// CallRejectingFilter: the message filter that the server thread installs while it withdraws its
// registrations. Every incoming call that still reaches the apartment then (one on an object a
// client still holds, an IRemUnknown call, a call sent just before the quit) is refused at once
// with RPC_E_CALL_REJECTED instead of being served, so a client that keeps calling through a quit
// gets an answer and the host's objects run no more code once the host has asked the server to
// go. The filter's outgoing side changes nothing: no retry of a rejected call, and messages that
// arrive during an outgoing call get the default processing.
//
// Threads: created, installed and called on the server thread only. The count is plain.
#pragma once

#include <windows.h>

#include "com_objects.h"

namespace olebridge {

class CallRejectingFilter final : public IMessageFilter {
 public:
  // A new filter, held by the caller alone; empty when memory is short.
  static orv::ComPtr<IMessageFilter> create() noexcept;
  CallRejectingFilter(const CallRejectingFilter&) = delete;
  CallRejectingFilter& operator=(const CallRejectingFilter&) = delete;

  // IID_IUnknown and IID_IMessageFilter: this object, S_OK. Else null, E_NOINTERFACE.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) noexcept override;
  ULONG STDMETHODCALLTYPE AddRef() noexcept override;
  ULONG STDMETHODCALLTYPE Release() noexcept override;

  // SERVERCALL_REJECTED for every call.
  DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD callType, HTASK caller, DWORD tickCount,
                                             LPINTERFACEINFO interfaceInfo) noexcept override;
  // (DWORD)-1: a call that the callee rejected is not retried.
  DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK callee, DWORD tickCount,
                                            DWORD rejectType) noexcept override;
  // PENDINGMSG_WAITDEFPROCESS: the platform's default handling.
  DWORD STDMETHODCALLTYPE MessagePending(HTASK callee, DWORD tickCount,
                                         DWORD pendingType) noexcept override;

 private:
  CallRejectingFilter() = default;
  ~CallRejectingFilter() = default;

  ULONG refCount_ = 0;
};

}  // namespace olebridge
