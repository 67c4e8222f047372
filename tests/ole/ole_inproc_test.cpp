// olebridge.dll loaded into this process with the stand-in host library: its exports and its
// module-load entry called from stacks aligned to 4 bytes only, and its class factory called
// directly on the server thread (the only thread that may call it), from such stacks too.
//
// The factory is reached from the server thread itself: the host library runs a hook at the
// next orvScript_init, which the server thread makes inside a CreateInstance; there
// CoGetClassObject returns the registered factory itself, not a proxy. Aggregation is tried
// here because a proxy never carries an outer object to another apartment.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "automation_client_calls.h"
#include "automation_control.h"
#include "misaligned_call.h"
#include "module_loader.h"
#include "pe_file.h"

namespace {

using automation_client::ComPtr;
using automation_client::hresultText;
using automation_client::kClsidAutomationServer;

constexpr char kModule[] = "olebridge.dll";
constexpr DWORD kServerReachableMs = 15000;

using InitServerFn = bool(ORV_CDECL*)();
using QuitServerFn = std::int32_t(ORV_CDECL*)();

std::uint32_t word(const void* p) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

std::string hex(std::uint32_t v) {
  return hresultText(static_cast<HRESULT>(v));
}

std::vector<std::string> automationLog() {
  std::string text(orvHost_copyAutomationLog(nullptr, 0) + 1, '\0');
  text.resize(orvHost_copyAutomationLog(text.data(), static_cast<std::uint32_t>(text.size())));
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

std::int32_t objectsCreated() {
  OrvAutomationCounts counts{};
  orvHost_automationCounts(&counts);
  return counts.objectsCreated;
}

HRESULT classReachable() {
  ComPtr<IClassFactory> factory;
  return CoGetClassObject(kClsidAutomationServer, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                          reinterpret_cast<void**>(factory.out()));
}

class InProcessServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    orvHost_setScriptFailure(ORV_SCRIPT_OK);
    ASSERT_EQ(orvHost_startAutomation(1), 0);
    std::string error;
    ASSERT_TRUE(module_.load(kModule, error)) << error;
    init_ = reinterpret_cast<InitServerFn>(module_.symbol("ovAuto_initServer"));
    quit_ = reinterpret_cast<QuitServerFn>(module_.symbol("ovAuto_quitServer"));
    ASSERT_NE(init_, nullptr);
    ASSERT_NE(quit_, nullptr);
    orvHost_clearAutomationLog();
  }
  void TearDown() override {
    if (quit_ != nullptr && module_.loaded()) quit_();
    module_.unload();
    orvHost_stopAutomation();
    CoUninitialize();
  }

  // Quit must leave the calling thread's own OLE initialisation alone: it is still in force.
  static void expectCallersOleUntouched() {
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE) << "quit undid this thread's OLE initialisation";
    CoUninitialize();
  }

  orvhost::LoadedModule module_;
  InitServerFn init_ = nullptr;
  QuitServerFn quit_ = nullptr;
};

TEST_F(InProcessServer, ExportsRunFromAMisalignedStack) {
  for (const std::int32_t misalignment : kStackMisalignments) {
    SCOPED_TRACE("stack misaligned by " + std::to_string(misalignment));
    EXPECT_EQ(
        callWithMisalignedStack(reinterpret_cast<const void*>(init_), nullptr, 0, misalignment) &
            0xFF,
        0u);
    const HRESULT reachable = automation_client::waitForServer(kServerReachableMs);
    ASSERT_EQ(reachable, S_OK) << hresultText(reachable);
    EXPECT_EQ(
        callWithMisalignedStack(reinterpret_cast<const void*>(quit_), nullptr, 0, misalignment),
        0u);
    EXPECT_EQ(classReachable(), REGDB_E_CLASSNOTREG);
    expectCallersOleUntouched();
  }
  // The server thread has ended and given back its hold on the module: it unloads.
  EXPECT_TRUE(module_.unload());
  EXPECT_EQ(GetModuleHandleA(kModule), nullptr);
}

TEST_F(InProcessServer, ModuleEntryReturnsOneForEveryReason) {
  pe::Image image;
  std::string error;
  ASSERT_TRUE(pe::read(kModule, image, error)) << error;
  const HMODULE handle = GetModuleHandleA(kModule);
  ASSERT_NE(handle, nullptr);
  const void* entry = reinterpret_cast<const std::uint8_t*>(handle) + image.entryPointRva;
  for (const std::uint32_t reason : {DLL_THREAD_ATTACH, DLL_THREAD_DETACH}) {
    for (const std::int32_t misalignment : kStackMisalignments) {
      const std::uint32_t args[] = {word(handle), reason, 0};
      EXPECT_EQ(callWithMisalignedStack(entry, args, 3, misalignment), 1u) << reason;
    }
  }
}

TEST_F(InProcessServer, QuitWithoutAServerDoesNothing) {
  EXPECT_EQ(quit_(), 0);
  EXPECT_EQ(quit_(), 0);
  expectCallersOleUntouched();
  // A start after those quits serves as usual.
  init_();
  EXPECT_EQ(automation_client::waitForServer(kServerReachableMs), S_OK);
  EXPECT_EQ(quit_(), 0);
  EXPECT_EQ(classReachable(), REGDB_E_CLASSNOTREG);
}

// An aggregating object that counts the references it is given.
class CountingOuter final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = IsEqualIID(iid, IID_IUnknown) ? this : nullptr;
    if (*object == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  ULONG refs = 1;  // the test's own
};

// What the hook found on the server thread. Each failed check is one line naming what it
// received; the test thread asserts that there are none.
struct FactoryProbe {
  DWORD threadId = 0;
  HRESULT found = E_FAIL;
  bool raw = false;
  std::int32_t aggregatedId = 0;
  std::vector<std::string> problems;
  CountingOuter outer;

  void check(bool ok, const std::string& what) {
    if (!ok) problems.push_back(what);
  }
};

// Calls slot `slot` of the factory's interface table with the factory first, then `args`.
std::uint32_t callSlot(IClassFactory* factory, int slot, std::vector<std::uint32_t> args,
                       std::int32_t misalignment) {
  void* const* table = *reinterpret_cast<void* const* const*>(factory);
  args.insert(args.begin(), word(factory));
  return callWithMisalignedStack(table[slot], args.data(), static_cast<std::int32_t>(args.size()),
                                 misalignment);
}

enum FactorySlot { QUERY_INTERFACE = 0, ADD_REF = 1, RELEASE = 2, CREATE_INSTANCE = 3, LOCK = 4 };

// The factory's reference count, by an AddRef and a Release.
std::uint32_t currentCount(IClassFactory* factory, std::int32_t misalignment) {
  callSlot(factory, ADD_REF, {}, misalignment);
  return callSlot(factory, RELEASE, {}, misalignment);
}

void probeFactoryMethods(FactoryProbe& p, IClassFactory* factory, std::int32_t m) {
  const std::string at = " (stack misaligned by " + std::to_string(m) + ")";
  const std::uint32_t up = callSlot(factory, ADD_REF, {}, m);
  const std::uint32_t down = callSlot(factory, RELEASE, {}, m);
  p.check(down + 1 == up && down >= 1,
          "AddRef returned " + std::to_string(up) + ", Release " + std::to_string(down) + at);
  const std::uint32_t base = down;

  for (const IID* iid : {&IID_IUnknown, &IID_IClassFactory}) {
    void* out = reinterpret_cast<void*>(1);
    const std::uint32_t hr = callSlot(factory, QUERY_INTERFACE, {word(iid), word(&out)}, m);
    p.check(hr == S_OK && out == factory, "QueryInterface of its own ids: " + hex(hr) + at);
    p.check(currentCount(factory, m) == base + 1, "QueryInterface took no reference" + at);
    const std::uint32_t after = callSlot(factory, RELEASE, {}, m);
    p.check(after == base, "Release after QueryInterface returned " + std::to_string(after) + at);
  }
  for (const IID* iid : {&IID_IDispatch, &IID_IPersist, &IID_IMarshal}) {
    void* out = reinterpret_cast<void*>(1);
    const std::uint32_t hr = callSlot(factory, QUERY_INTERFACE, {word(iid), word(&out)}, m);
    p.check(hr == static_cast<std::uint32_t>(E_NOINTERFACE) && out == nullptr,
            "QueryInterface of another id: " + hex(hr) + at);
    p.check(currentCount(factory, m) == base, "a refused QueryInterface changed the count" + at);
  }
  const std::uint32_t noOut = callSlot(factory, QUERY_INTERFACE, {word(&IID_IUnknown), 0}, m);
  p.check(noOut == static_cast<std::uint32_t>(E_POINTER),
          "QueryInterface into null: " + hex(noOut) + at);
  for (const std::uint32_t lock : {TRUE, FALSE}) {
    const std::uint32_t hr = callSlot(factory, LOCK, {lock}, m);
    p.check(hr == S_OK, "LockServer(" + std::to_string(lock) + "): " + hex(hr) + at);
    p.check(currentCount(factory, m) == base, "LockServer changed the count" + at);
  }
  // Refused aggregation: after the whole handshake, without a script service.
  void* out = reinterpret_cast<void*>(1);
  std::uint32_t hr =
      callSlot(factory, CREATE_INSTANCE, {word(&p.outer), word(&IID_IDispatch), word(&out)}, m);
  p.check(hr == static_cast<std::uint32_t>(CLASS_E_NOAGGREGATION) && out == nullptr,
          "aggregation asking for IDispatch: " + hex(hr) + at);
  hr = callSlot(factory, CREATE_INSTANCE, {0, word(&IID_IDispatch), 0}, m);
  p.check(hr == static_cast<std::uint32_t>(E_POINTER), "CreateInstance into null: " + hex(hr) + at);
}

void probeAggregation(FactoryProbe& p, IClassFactory* factory) {
  IUnknown* inner = nullptr;
  const std::uint32_t hr =
      callSlot(factory, CREATE_INSTANCE, {word(&p.outer), word(&IID_IUnknown), word(&inner)}, 4);
  p.check(hr == S_OK && inner != nullptr, "aggregation asking for IUnknown: " + hex(hr));
  if (inner == nullptr) return;
  IDispatch* dispatch = nullptr;
  p.check(inner->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)) == S_OK,
          "the aggregated object has no IDispatch");
  if (dispatch != nullptr) {
    p.check(p.outer.refs == 2, "the aggregated IDispatch does not reach the outer object: refs " +
                                   std::to_string(p.outer.refs));
    automation_client::readId(dispatch, p.aggregatedId);
    dispatch->Release();
  }
  inner->Release();
  p.check(p.outer.refs == 1, "outer references left: " + std::to_string(p.outer.refs));
}

void ORV_CDECL probeFactory(void* context) {
  FactoryProbe& p = *static_cast<FactoryProbe*>(context);
  p.threadId = GetCurrentThreadId();
  IClassFactory* factory = nullptr;
  p.found = CoGetClassObject(kClsidAutomationServer, CLSCTX_LOCAL_SERVER, nullptr,
                             IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(p.found) || factory == nullptr) return;
  HMODULE owner = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      static_cast<LPCWSTR>(*reinterpret_cast<void* const* const*>(factory)[0]), &owner);
  p.raw = owner != nullptr && owner == GetModuleHandleA(kModule);
  if (p.raw) {
    for (const std::int32_t misalignment : kStackMisalignments) {
      probeFactoryMethods(p, factory, misalignment);
    }
    probeAggregation(p, factory);
  }
  factory->Release();
}

std::vector<std::string> handshake() {
  return {"data 131", "data 132",
          "data 133", "request release=reset",
          "grant",    "release request=reset"};
}

TEST_F(InProcessServer, FactoryMethodsOnTheServerThread) {
  init_();
  ASSERT_EQ(automation_client::waitForServer(kServerReachableMs), S_OK);
  const std::int32_t before = objectsCreated();
  orvHost_clearAutomationLog();
  FactoryProbe probe;
  orvHost_onNextScriptInit(probeFactory, &probe);

  ComPtr<IDispatch> object;
  const HRESULT hr = automation_client::createObject(object.out());
  ASSERT_EQ(hr, S_OK) << hresultText(hr);
  EXPECT_NE(probe.threadId, 0u) << "the hook did not run";
  EXPECT_NE(probe.threadId, GetCurrentThreadId());
  ASSERT_EQ(probe.found, S_OK) << hresultText(probe.found);
  ASSERT_TRUE(probe.raw) << "the server thread got a proxy, not the factory";
  EXPECT_EQ(probe.problems, std::vector<std::string>{});
  EXPECT_EQ(probe.aggregatedId, before + 1);

  std::int32_t id = 0;
  EXPECT_EQ(automation_client::readId(object.get(), id), S_OK);
  EXPECT_EQ(id, before + 2);

  // The outer creation's handshake; inside its orvScript_init, three refused aggregations (a
  // handshake each, no script service) and one aggregated creation; then the outer creation.
  std::vector<std::string> expected = handshake();
  for (int i = 0; i < 3; ++i) {
    for (const std::string& line : handshake()) expected.push_back(line);
  }
  for (const std::string& line : handshake()) expected.push_back(line);
  expected.push_back("init");
  expected.push_back("automation outer=set iid=IUnknown -> object " + std::to_string(before + 1));
  expected.push_back("init");
  expected.push_back("automation outer=null iid=IDispatch -> object " + std::to_string(before + 2));
  EXPECT_EQ(automationLog(), expected);
}

}  // namespace
