// What the COM objects and clients of this project share: Microsoft::WRL::ComPtr (from
// mingw-w64) as the owner of every interface reference, adoptReference for a reference that is
// already counted, and queryInterface, the one QueryInterface of objects that answer several
// interfaces. Windows only; header only, so that the modules take nothing from each other.
#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <initializer_list>

namespace orv {

using Microsoft::WRL::ComPtr;

// An owner of `counted`, a reference that its giver has already counted (a new object's first
// reference, what a function stored in an out-parameter): it takes no reference of its own and
// gives this one back when it goes. (mingw-w64's ComPtr::Attach takes one more reference, unlike
// the documented Attach, so it is not used for this.)
template <typename Interface>
ComPtr<Interface> adoptReference(Interface* counted) noexcept {
  ComPtr<Interface> owner;
  *owner.GetAddressOf() = counted;
  return owner;
}

// One interface that an object answers: its id, and the object's pointer for it. A null `object`
// is an interface that the object does not answer (now).
struct InterfaceEntry {
  const IID* iid;
  IUnknown* object;
};

// QueryInterface over a table of the object's interfaces, IID_IUnknown among them. A null
// `object`: E_POINTER. The first entry with the id asked for: its pointer in `object`, one
// reference taken through it (AddRef of that interface, so an aggregated object's reaches its
// outer object), S_OK. No such entry: null in `object`, E_NOINTERFACE, no reference taken.
inline HRESULT queryInterface(std::initializer_list<InterfaceEntry> table, REFIID iid,
                              void** object) noexcept {
  if (object == nullptr) return E_POINTER;
  for (const InterfaceEntry& entry : table) {
    if (entry.object != nullptr && IsEqualIID(iid, *entry.iid)) {
      entry.object->AddRef();
      *object = entry.object;
      return S_OK;
    }
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

}  // namespace orv
