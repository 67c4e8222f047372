#include "platform_allowance.h"

#include <windows.h>

#include <algorithm>

namespace cycles {
namespace {

// {5C2B8E51-3D4A-4F0E-9B27-6E1D0A93C7F4}: a class of this program's own, served by no module.
constexpr CLSID kOwnClass = {
    0x5C2B8E51, 0x3D4A, 0x4F0E, {0x9B, 0x27, 0x6E, 0x1D, 0x0A, 0x93, 0xC7, 0xF4}};

// A class object that creates nothing; it lives on the thread's stack and counts nothing, since
// the thread revokes it before it ends.
class IdleFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* /*outer*/, REFIID /*iid*/,
                                           void** object) override {
    if (object != nullptr) *object = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL /*lock*/) override { return S_OK; }
};

DWORD WINAPI serveOnce(void* /*parameter*/) {
  if (FAILED(OleInitialize(/*pvReserved=*/nullptr))) return 1;
  IdleFactory factory;
  DWORD cookie = 0;
  if (SUCCEEDED(CoRegisterClassObject(kOwnClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                      &cookie))) {
    CoRevokeClassObject(cookie);
  }
  OleUninitialize();
  return 0;
}

void runApartment() {
  const HANDLE thread = CreateThread(/*lpThreadAttributes=*/nullptr, /*dwStackSize=*/0, serveOnce,
                                     /*lpParameter=*/nullptr, /*dwCreationFlags=*/0, nullptr);
  if (thread == nullptr) return;
  // Bounded like every wait here; a registration that hangs leaves its thread behind, which the
  // thread count then shows.
  WaitForSingleObject(thread, 30000);
  CloseHandle(thread);
}

std::int64_t evenGrowth(std::int64_t first, std::int64_t second) {
  return std::max<std::int64_t>(std::min(first, second), 0);
}

}  // namespace

ProcessFigures servedApartmentAllowance() {
  runApartment();
  const ProcessFigures start = measureSettled();
  runApartment();
  const ProcessFigures middle = measureSettled();
  runApartment();
  const ProcessFigures end = measureSettled();
  const ProcessFigures first = difference(start, middle);
  const ProcessFigures second = difference(middle, end);

  ProcessFigures allowance;
  for (int i = 0; i < second.handleTypes; ++i) {
    const HandleCount& grew = second.byType[i];
    const std::int64_t each = evenGrowth(first.handlesOf(grew.type), grew.count);
    if (each > 0) {
      allowance.addHandles(grew.type, each);
      allowance.handles += each;
    }
  }
  allowance.heapBytes = evenGrowth(first.heapBytes, second.heapBytes);
  allowance.privateBytes = evenGrowth(first.privateBytes, second.privateBytes);
  return allowance;
}

}  // namespace cycles
