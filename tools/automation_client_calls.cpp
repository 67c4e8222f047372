/*
 * Drives the automation object through late-bound IDispatch calls: a member's name is turned into
 * a DISPID, then invoked, and the result is coerced to the wanted type before it is read. The
 * HRESULT of a failing step goes back to the caller, whose id, name or result is written only on
 * success. Local VARIANTs live in Variant, so early returns free them too.
 */
#include "automation_client_calls.h"

#include <cstdint>

#include "com_objects.h"
#include "number_text.h"

namespace automation_client {
namespace {

// Widens byte by byte, without decoding a character set. The unsigned char step matters where char
// is signed: 0xE9 becomes 0x00E9, not 0xFFE9.
std::wstring widen(const std::string& text) {
  std::wstring wide;
  for (const char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return wide;
}

// Units from 128 up become '?', so text sent through widen may not come back unchanged. Null,
// which is a valid empty BSTR, gives an empty string.
std::string narrow(const wchar_t* text) {
  std::string result;
  for (; text != nullptr && *text != 0; ++text) {
    result += *text < 128 ? static_cast<char>(*text) : '?';
  }
  return result;
}

// Owns a VARIANT.
class Variant {
 public:
  Variant() { VariantInit(&v_); }
  ~Variant() { VariantClear(&v_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* get() { return &v_; }

 private:
  VARIANT v_;
};

HRESULT dispatchId(IDispatch* object, const wchar_t* name, DISPID& id) {
  if (object == nullptr) return E_POINTER;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
}

HRESULT getProperty(IDispatch* object, const wchar_t* name, VARTYPE type, Variant& value) {
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = dispatchId(object, name, id);
  if (FAILED(hr)) return hr;
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value.get(),
                      /*pExcepInfo=*/nullptr, /*puArgErr=*/nullptr);
  if (FAILED(hr)) return hr;
  // Coerced in place, so that callers can read the union member for `type` without checking what
  // the server returned: a VT_I2 7 becomes a VT_I4 7.
  return VariantChangeType(value.get(), value.get(), 0, type);
}

}  // namespace

std::string hresultText(HRESULT hr) {
  // Through uint32 first: HRESULT is signed, and widening it directly to 64 bits would print
  // 0x8007000E as 0xFFFFFFFF8007000E.
  return textnum::hex(static_cast<std::uint32_t>(hr), 8);
}

HRESULT waitForServer(DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    orv::ComPtr<IClassFactory> factory;
    const HRESULT hr = CoGetClassObject(kClsidAutomationServer, CLSCTX_LOCAL_SERVER, nullptr,
                                        IID_IClassFactory, &factory);
    if (SUCCEEDED(hr)) return S_OK;
    // The unsigned difference stays right when the tick count wraps to 0. Tested after the
    // attempt, so a timeout of 0 still tries once.
    if (GetTickCount() - start >= timeoutMs) return hr;
    Sleep(50);
  }
}

HRESULT createObject(IDispatch** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  return CoCreateInstance(kClsidAutomationServer, /*pUnkOuter=*/nullptr, CLSCTX_LOCAL_SERVER,
                          IID_IDispatch, reinterpret_cast<void**>(object));
}

HRESULT activeObject(IDispatch** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  orv::ComPtr<IUnknown> running;
  const HRESULT hr = GetActiveObject(kClsidAutomationServer, /*pvReserved=*/nullptr, &running);
  if (FAILED(hr)) return hr;
  if (!running) return E_POINTER;
  return running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(object));
}

HRESULT readId(IDispatch* object, std::int32_t& id) {
  Variant value;
  const HRESULT hr = getProperty(object, L"Id", VT_I4, value);
  if (SUCCEEDED(hr)) id = V_I4(value.get());
  return hr;
}

HRESULT readName(IDispatch* object, std::string& name) {
  Variant value;
  const HRESULT hr = getProperty(object, L"Name", VT_BSTR, value);
  if (SUCCEEDED(hr)) name = narrow(V_BSTR(value.get()));
  return hr;
}

HRESULT execute(IDispatch* object, const std::string& command, std::string& result) {
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = dispatchId(object, L"Execute", id);
  if (FAILED(hr)) return hr;
  Variant argument;
  V_VT(argument.get()) = VT_BSTR;
  // Owned by `argument`, whose destructor frees it on return.
  V_BSTR(argument.get()) = SysAllocString(widen(command).c_str());
  if (V_BSTR(argument.get()) == nullptr) return E_OUTOFMEMORY;
  DISPPARAMS params = {argument.get(), nullptr, 1, 0};
  Variant value;
  UINT argError = 0;
  hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, value.get(),
                      /*pExcepInfo=*/nullptr, &argError);
  if (FAILED(hr)) return hr;
  hr = VariantChangeType(value.get(), value.get(), 0, VT_BSTR);
  if (SUCCEEDED(hr)) result = narrow(V_BSTR(value.get()));
  return hr;
}

}  // namespace automation_client
