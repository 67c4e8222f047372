// The stand-in host's automation object: IDispatch with a read-only property Id (its number,
// 1 for the first object this host created), a read-only property Name ("Orvanta") and a method
// Execute(command) that returns the command's text. It can be aggregated, and (for tests) made
// to refuse marshalling through an IMarshal whose every method fails.
//
// The object lives in the apartment of the thread that created it (the automation server's);
// its reference count is interlocked all the same, and the live count is what tests check.
#include <windows.h>

#include <new>
#include <string>

#include "com_objects.h"
#include "host_automation.h"

namespace orvhost {
namespace {

enum AutomationDispId : DISPID {
  DISPID_ID = 1,
  DISPID_NAME = 2,
  DISPID_EXECUTE = 3,
};

constexpr wchar_t kObjectName[] = L"Orvanta";

class AutomationObject;

// The non-delegating IUnknown: the one that owns the reference count and answers
// QueryInterface. An aggregating outer object holds this one; without an outer object it is
// also what IDispatch's IUnknown methods reach.
class InnerUnknown final : public IUnknown {
 public:
  explicit InnerUnknown(AutomationObject& owner) : owner_(owner) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

 private:
  AutomationObject& owner_;
};

// Refuses every marshalling request, so that CoMarshalInterface (and with it the running-object
// registration) fails for this object.
class RefusingMarshal final : public IMarshal {
 public:
  explicit RefusingMarshal(AutomationObject& owner) : owner_(owner) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetUnmarshalClass(REFIID, void*, DWORD, void*, DWORD, CLSID*) override {
    return E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE GetMarshalSizeMax(REFIID, void*, DWORD, void*, DWORD, DWORD*) override {
    return E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE MarshalInterface(IStream*, REFIID, void*, DWORD, void*,
                                             DWORD) override {
    return E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE UnmarshalInterface(IStream*, REFIID, void**) override { return E_FAIL; }
  HRESULT STDMETHODCALLTYPE ReleaseMarshalData(IStream*) override { return E_FAIL; }
  HRESULT STDMETHODCALLTYPE DisconnectObject(DWORD) override { return E_FAIL; }

 private:
  AutomationObject& owner_;
};

class AutomationObject final : public IDispatch {
 public:
  AutomationObject(IUnknown* outer, std::int32_t id, bool refuseMarshal)
      : inner_(*this),
        marshal_(*this),
        controlling_(outer != nullptr ? outer : &inner_),
        id_(id),
        refuseMarshal_(refuseMarshal) {
    ++automationCounters().liveObjects;
  }
  AutomationObject(const AutomationObject&) = delete;
  AutomationObject& operator=(const AutomationObject&) = delete;

  IUnknown* inner() { return &inner_; }
  IUnknown* controlling() { return controlling_; }

  // IMarshal only for an object that refuses to be marshalled; without it COM uses its own.
  HRESULT innerQueryInterface(REFIID iid, void** object) {
    return orv::queryInterface({{&IID_IUnknown, &inner_},
                                {&IID_IDispatch, this},
                                {&IID_IMarshal, refuseMarshal_ ? &marshal_ : nullptr}},
                               iid, object);
  }
  ULONG innerAddRef() { return static_cast<ULONG>(InterlockedIncrement(&refCount_)); }
  ULONG innerRelease() {
    const LONG count = InterlockedDecrement(&refCount_);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }

  // IUnknown of IDispatch: the controlling object's.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return controlling_->QueryInterface(iid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return controlling_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return controlling_->Release(); }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    return DISP_E_BADINDEX;
  }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (count == 0) return S_OK;
    if (names == nullptr || ids == nullptr) return E_POINTER;
    struct Member {
      const wchar_t* name;
      DISPID id;
    };
    static const Member kMembers[] = {
        {L"Id", DISPID_ID}, {L"Name", DISPID_NAME}, {L"Execute", DISPID_EXECUTE}};
    HRESULT result = S_OK;
    ids[0] = DISPID_UNKNOWN;
    for (const Member& member : kMembers) {
      if (names[0] != nullptr && lstrcmpiW(names[0], member.name) == 0) ids[0] = member.id;
    }
    if (ids[0] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
    // Parameter names: Execute's only parameter is "command", at position 0.
    for (UINT i = 1; i < count; ++i) {
      const bool known =
          ids[0] == DISPID_EXECUTE && names[i] != nullptr && lstrcmpiW(names[i], L"command") == 0;
      ids[i] = known ? 0 : DISPID_UNKNOWN;
      if (!known) result = DISP_E_UNKNOWNNAME;
    }
    return result;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO*, UINT* argError) override {
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    const UINT argCount = params != nullptr ? params->cArgs : 0;
    const UINT namedCount = params != nullptr ? params->cNamedArgs : 0;
    if (result != nullptr) VariantInit(result);
    switch (member) {
      case DISPID_ID:
      case DISPID_NAME: {
        if ((flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) == 0) {
          return DISP_E_MEMBERNOTFOUND;  // read-only: no put
        }
        if (argCount != 0) return DISP_E_BADPARAMCOUNT;
        if (result == nullptr) return S_OK;
        if (member == DISPID_ID) {
          V_VT(result) = VT_I4;
          V_I4(result) = id_;
          return S_OK;
        }
        V_VT(result) = VT_BSTR;
        V_BSTR(result) = SysAllocString(kObjectName);
        return V_BSTR(result) != nullptr ? S_OK : E_OUTOFMEMORY;
      }
      case DISPID_EXECUTE: {
        if ((flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
        if (argCount != 1) return DISP_E_BADPARAMCOUNT;
        if (namedCount > 1 || (namedCount == 1 && params->rgdispidNamedArgs[0] != 0)) {
          return DISP_E_PARAMNOTFOUND;
        }
        VARIANT command;
        VariantInit(&command);
        if (FAILED(VariantChangeType(&command, &params->rgvarg[0], 0, VT_BSTR))) {
          if (argError != nullptr) *argError = 0;
          return DISP_E_TYPEMISMATCH;
        }
        std::string text;
        for (const wchar_t* c = V_BSTR(&command); c != nullptr && *c != 0; ++c) {
          text += *c < 128 ? static_cast<char>(*c) : '?';
        }
        automationLog("execute \"" + text + "\"");
        if (result != nullptr) {
          *result = command;  // hands over the string
          return S_OK;
        }
        VariantClear(&command);
        return S_OK;
      }
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  ~AutomationObject() { --automationCounters().liveObjects; }

  InnerUnknown inner_;
  RefusingMarshal marshal_;
  IUnknown* controlling_;
  LONG refCount_ = 0;
  std::int32_t id_;
  bool refuseMarshal_;
};

HRESULT InnerUnknown::QueryInterface(REFIID iid, void** object) {
  return owner_.innerQueryInterface(iid, object);
}
ULONG InnerUnknown::AddRef() {
  return owner_.innerAddRef();
}
ULONG InnerUnknown::Release() {
  return owner_.innerRelease();
}

HRESULT RefusingMarshal::QueryInterface(REFIID iid, void** object) {
  return owner_.controlling()->QueryInterface(iid, object);
}
ULONG RefusingMarshal::AddRef() {
  return owner_.controlling()->AddRef();
}
ULONG RefusingMarshal::Release() {
  return owner_.controlling()->Release();
}

}  // namespace

HRESULT createAutomationObject(IUnknown* outer, REFIID iid, void** object, std::int32_t id,
                               bool refuseMarshal) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // An aggregated object hands out only its own (inner) IUnknown.
  if (outer != nullptr && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  auto* created = new (std::nothrow) AutomationObject(outer, id, refuseMarshal);
  if (created == nullptr) return E_OUTOFMEMORY;
  // Held across the QueryInterface; the object goes with it when the interface is not there.
  const orv::ComPtr<IUnknown> inner = created->inner();
  return inner->QueryInterface(iid, object);
}

}  // namespace orvhost
