// The stand-in host's script services: orvScript_init prepares nothing but can be made to fail;
// orvScript_initOleAutomation creates the host's automation object.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "automation_control.h"
#include "com_objects.h"
#include "host_automation.h"
#include "host_services.h"

namespace orvhost {
namespace {

struct ScriptHook {
  std::mutex mutex;
  OrvScriptHook hook = nullptr;
  void* context = nullptr;
};

ScriptHook& scriptHook() {
  static ScriptHook hook;
  return hook;
}

// Objects that orvScript_initOleAutomation stored in its output while reporting failure: they
// stay the host's, and the host frees them when it stops its automation side.
struct KeptObjects {
  std::mutex mutex;
  std::vector<orv::ComPtr<IUnknown>> objects;
};

KeptObjects& keptObjects() {
  static KeptObjects kept;
  return kept;
}

// Takes the pending hook, if any, so that it runs once.
bool takeHook(OrvScriptHook& hook, void*& context) {
  ScriptHook& pending = scriptHook();
  std::lock_guard<std::mutex> lock(pending.mutex);
  hook = pending.hook;
  context = pending.context;
  pending.hook = nullptr;
  pending.context = nullptr;
  return hook != nullptr;
}

}  // namespace

std::string interfaceName(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown)) return "IUnknown";
  if (IsEqualIID(iid, IID_IDispatch)) return "IDispatch";
  char text[40];
  std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned long>(iid.Data1), iid.Data2, iid.Data3, iid.Data4[0],
                iid.Data4[1], iid.Data4[2], iid.Data4[3], iid.Data4[4], iid.Data4[5], iid.Data4[6],
                iid.Data4[7]);
  return text;
}

void releaseKeptObjects() {
  std::vector<orv::ComPtr<IUnknown>> objects;
  {
    KeptObjects& kept = keptObjects();
    std::lock_guard<std::mutex> lock(kept.mutex);
    objects.swap(kept.objects);
  }
  // Released here, outside the lock.
}

}  // namespace orvhost

using orvhost::automationCounters;
using orvhost::automationLog;

std::int32_t ORV_CDECL orvScript_init(std::int32_t* value1, std::int32_t* value2,
                                      std::int32_t* value3) {
  OrvScriptHook hook = nullptr;
  void* context = nullptr;
  if (orvhost::takeHook(hook, context)) hook(context);
  orvhost::waitForHandshakeToSettle();
  auto& counts = automationCounters();
  ++counts.scriptInits;
  if (counts.scriptFailure == ORV_SCRIPT_FAIL_INIT) {
    automationLog("init failed");
    return 1;
  }
  // The values mean nothing to the modules; the stand-in leaves zeros.
  for (std::int32_t* value : {value1, value2, value3}) {
    if (value != nullptr) *value = 0;
  }
  automationLog("init");
  return 0;
}

std::int32_t ORV_CDECL orvScript_initOleAutomation(void* outer, const void* iid, void** object) {
  orvhost::waitForHandshakeToSettle();
  if (iid == nullptr || object == nullptr) {
    automationLog("automation failed: null argument");
    return E_POINTER;
  }
  *object = nullptr;
  const IID& wanted = *static_cast<const IID*>(iid);
  std::string line = std::string("automation outer=") + (outer != nullptr ? "set" : "null") +
                     " iid=" + orvhost::interfaceName(wanted);
  auto& counts = automationCounters();
  const std::int32_t failure = counts.scriptFailure;
  if (failure == ORV_SCRIPT_FAIL_AUTOMATION) {
    automationLog(line + " -> failed");
    return E_FAIL;
  }
  const std::int32_t id = counts.objectsCreated + 1;
  // The interface asked for, held as its IUnknown until it is handed over.
  orv::ComPtr<IUnknown> created;
  const HRESULT result = orvhost::createAutomationObject(
      static_cast<IUnknown*>(outer), wanted, reinterpret_cast<void**>(created.GetAddressOf()), id,
      failure == ORV_SCRIPT_REFUSE_MARSHAL);
  if (FAILED(result)) {
    automationLog(line + " -> failed");
    return result;
  }
  *object = created.Get();
  if (failure == ORV_SCRIPT_AUTOMATION_S_FALSE) {
    // The object stays in the output, but 1 is not success: the host keeps its reference.
    {
      orvhost::KeptObjects& kept = orvhost::keptObjects();
      std::lock_guard<std::mutex> lock(kept.mutex);
      kept.objects.push_back(std::move(created));
    }
    automationLog(line + " -> returned 1");
    return S_FALSE;
  }
  created.Detach();  // the caller's now, through `object`
  counts.objectsCreated = id;
  automationLog(line + " -> object " + std::to_string(id));
  return 0;
}

void ORV_CDECL orvHost_onNextScriptInit(OrvScriptHook hook, void* context) {
  auto& pending = orvhost::scriptHook();
  std::lock_guard<std::mutex> lock(pending.mutex);
  pending.hook = hook;
  pending.context = hook != nullptr ? context : nullptr;
}
