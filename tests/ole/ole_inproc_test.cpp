// olebridge.dll loaded into this process with the stand-in host library: its exports and its
// module-load entry called from stacks aligned to 4 bytes only, and its class factory called
// directly on the server thread (the only thread that may call it), from such stacks too. This
// process is also a host whose own thread keeps COM initialised throughout, as a real host's
// does, so that what a quit leaves behind in the process shows.
//
// The factory is reached from the server thread itself: the host library runs a hook at the
// next orvScript_init, which the server thread makes inside a CreateInstance; there
// CoGetClassObject returns the registered factory itself, not a proxy. Aggregation is tried
// here because a proxy never carries an outer object to another apartment.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "automation_client_calls.h"
#include "automation_control.h"
#include "child_process.h"
#include "com_objects.h"
#include "host_services.h"
#include "hresult_printer.h"
#include "misaligned_call.h"
#include "module_loader.h"
#include "pe_file.h"
#include "unique_handle.h"

namespace {

using automation_client::kClsidAutomationServer;
using ole_tests::describeHresult;
using orv::ComPtr;

constexpr char kModule[] = "olebridge.dll";
constexpr DWORD kServerReachableMs = 15000;
constexpr DWORD kClientMs = 30000;

using InitServerFn = bool(ORV_CDECL*)();
using QuitServerFn = std::int32_t(ORV_CDECL*)();

std::uint32_t word(const void* p) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

// What a raw call of a factory slot returned, shown as the HRESULT it is.
std::string hresultOf(std::uint32_t v) {
  return describeHresult(static_cast<HRESULT>(v));
}

std::vector<std::string> automationLog() {
  const std::string text = orvhost::automationLogText();
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

OrvAutomationCounts automationCounts() {
  OrvAutomationCounts counts{};
  orvHost_automationCounts(&counts);
  return counts;
}

std::int32_t objectsCreated() {
  return automationCounts().objectsCreated;
}

// The Id of the running object, or -1 with `hr` set when there is none.
std::int32_t activeId(HRESULT& hr) {
  ComPtr<IDispatch> running;
  hr = automation_client::activeObject(&running);
  if (FAILED(hr)) return -1;
  std::int32_t id = -1;
  hr = automation_client::readId(running.Get(), id);
  return SUCCEEDED(hr) ? id : -1;
}

HRESULT classReachable() {
  ComPtr<IClassFactory> factory;
  return CoGetClassObject(kClsidAutomationServer, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                          &factory);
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
    // A hook that a failed test left behind would write into that test's finished stack frame.
    orvHost_onNextScriptInit(nullptr, nullptr);
    if (quit_ != nullptr && module_.loaded()) quit_();
    module_.unload();
    orvHost_stopAutomation();
    CoUninitialize();
  }

  // Quit must leave the calling thread's own OLE initialisation alone: it is still in force.
  static void expectCallersOleUntouched() {
    EXPECT_HR(CoInitialize(nullptr), S_FALSE) << "quit undid this thread's OLE initialisation";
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
    ASSERT_HR(reachable, S_OK);
    EXPECT_EQ(
        callWithMisalignedStack(reinterpret_cast<const void*>(quit_), nullptr, 0, misalignment),
        0u);
    EXPECT_HR(classReachable(), REGDB_E_CLASSNOTREG);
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
  EXPECT_HR(automation_client::waitForServer(kServerReachableMs), S_OK);
  EXPECT_EQ(quit_(), 0);
  EXPECT_HR(classReachable(), REGDB_E_CLASSNOTREG);
}

// An aggregating object that counts the references it is given.
class CountingOuter final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return orv::queryInterface({{&IID_IUnknown, this}}, iid, object);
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
    p.check(hr == S_OK && out == factory, "QueryInterface of its own ids: " + hresultOf(hr) + at);
    p.check(currentCount(factory, m) == base + 1, "QueryInterface took no reference" + at);
    const std::uint32_t after = callSlot(factory, RELEASE, {}, m);
    p.check(after == base, "Release after QueryInterface returned " + std::to_string(after) + at);
  }
  for (const IID* iid : {&IID_IDispatch, &IID_IPersist, &IID_IMarshal}) {
    void* out = reinterpret_cast<void*>(1);
    const std::uint32_t hr = callSlot(factory, QUERY_INTERFACE, {word(iid), word(&out)}, m);
    p.check(hr == static_cast<std::uint32_t>(E_NOINTERFACE) && out == nullptr,
            "QueryInterface of another id: " + hresultOf(hr) + at);
    p.check(currentCount(factory, m) == base, "a refused QueryInterface changed the count" + at);
  }
  const std::uint32_t noOut = callSlot(factory, QUERY_INTERFACE, {word(&IID_IUnknown), 0}, m);
  p.check(noOut == static_cast<std::uint32_t>(E_POINTER),
          "QueryInterface into null: " + hresultOf(noOut) + at);
  for (const std::uint32_t lock : {TRUE, FALSE}) {
    const std::uint32_t hr = callSlot(factory, LOCK, {lock}, m);
    p.check(hr == S_OK, "LockServer(" + std::to_string(lock) + "): " + hresultOf(hr) + at);
    p.check(currentCount(factory, m) == base, "LockServer changed the count" + at);
  }
  // Refused aggregation: after the whole handshake, without a script service.
  void* out = reinterpret_cast<void*>(1);
  std::uint32_t hr =
      callSlot(factory, CREATE_INSTANCE, {word(&p.outer), word(&IID_IDispatch), word(&out)}, m);
  p.check(hr == static_cast<std::uint32_t>(CLASS_E_NOAGGREGATION) && out == nullptr,
          "aggregation asking for IDispatch: " + hresultOf(hr) + at);
  hr = callSlot(factory, CREATE_INSTANCE, {0, word(&IID_IDispatch), 0}, m);
  p.check(hr == static_cast<std::uint32_t>(E_POINTER),
          "CreateInstance into null: " + hresultOf(hr) + at);
}

void probeAggregation(FactoryProbe& p, IClassFactory* factory) {
  {
    IUnknown* created = nullptr;
    const std::uint32_t hr = callSlot(factory, CREATE_INSTANCE,
                                      {word(&p.outer), word(&IID_IUnknown), word(&created)}, 4);
    p.check(hr == S_OK && created != nullptr, "aggregation asking for IUnknown: " + hresultOf(hr));
    const ComPtr<IUnknown> inner = orv::adoptReference(created);
    if (!inner) return;
    ComPtr<IDispatch> dispatch;
    p.check(inner->QueryInterface(IID_IDispatch, &dispatch) == S_OK,
            "the aggregated object has no IDispatch");
    if (dispatch) {
      p.check(p.outer.refs == 2, "the aggregated IDispatch does not reach the outer object: refs " +
                                     std::to_string(p.outer.refs));
      automation_client::readId(dispatch.Get(), p.aggregatedId);
    }
  }
  p.check(p.outer.refs == 1, "outer references left: " + std::to_string(p.outer.refs));
}

void ORV_CDECL probeFactory(void* context) {
  FactoryProbe& p = *static_cast<FactoryProbe*>(context);
  p.threadId = GetCurrentThreadId();
  ComPtr<IClassFactory> factory;
  p.found = CoGetClassObject(kClsidAutomationServer, CLSCTX_LOCAL_SERVER, nullptr,
                             IID_IClassFactory, &factory);
  if (FAILED(p.found) || !factory) return;
  HMODULE owner = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      static_cast<LPCWSTR>(*reinterpret_cast<void* const* const*>(factory.Get())[0]), &owner);
  p.raw = owner != nullptr && owner == GetModuleHandleA(kModule);
  if (p.raw) {
    for (const std::int32_t misalignment : kStackMisalignments) {
      probeFactoryMethods(p, factory.Get(), misalignment);
    }
    probeAggregation(p, factory.Get());
  }
}

std::vector<std::string> handshake() {
  return {"data 131", "data 132",
          "data 133", "request release=reset",
          "grant",    "release request=reset"};
}

TEST_F(InProcessServer, FactoryMethodsOnTheServerThread) {
  init_();
  ASSERT_HR(automation_client::waitForServer(kServerReachableMs), S_OK);
  const std::int32_t before = objectsCreated();
  orvHost_clearAutomationLog();
  FactoryProbe probe;
  orvHost_onNextScriptInit(probeFactory, &probe);

  ComPtr<IDispatch> object;
  const HRESULT hr = automation_client::createObject(&object);
  ASSERT_HR(hr, S_OK);
  EXPECT_NE(probe.threadId, 0u) << "the hook did not run";
  EXPECT_NE(probe.threadId, GetCurrentThreadId());
  ASSERT_HR(probe.found, S_OK);
  ASSERT_TRUE(probe.raw) << "the server thread got a proxy, not the factory";
  EXPECT_EQ(probe.problems, std::vector<std::string>{});
  EXPECT_EQ(probe.aggregatedId, before + 1);

  std::int32_t id = 0;
  EXPECT_HR(automation_client::readId(object.Get(), id), S_OK);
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

// A client that holds the factory keeps creating through a quit. After the quit nothing of the
// server is left in the running-object table (this process keeps COM alive, so a stale entry would
// stay), the class is gone, the client has had its error, and every object is freed; a new server
// then registers its newest object as the running one, unhidden by anything before.
TEST_F(InProcessServer, QuitLeavesNoRunningObjectBehind) {
  init_();
  ASSERT_HR(automation_client::waitForServer(kServerReachableMs), S_OK);
  ole_tests::ChildProcess client;
  std::string error;
  ASSERT_TRUE(client.start(
      "\"" + ole_tests::programFolder() + "automation_client.exe\" hold-factory create-loop",
      error))
      << error;
  std::string line;
  ASSERT_TRUE(client.readLine(line, kClientMs));
  ASSERT_EQ(line, "hold-factory ok");
  ASSERT_TRUE(client.readLine(line, kClientMs));
  ASSERT_EQ(line, "create-loop started");

  EXPECT_EQ(quit_(), 0);
  HRESULT hr = S_OK;
  EXPECT_EQ(activeId(hr), -1);
  EXPECT_HR(hr, MK_E_UNAVAILABLE);
  EXPECT_HR(classReachable(), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(automationCounts().liveObjects, 0);

  // A new server, while whatever the old one left could still be there.
  init_();
  ASSERT_HR(automation_client::waitForServer(kServerReachableMs), S_OK);
  for (int i = 0; i < 2; ++i) {
    ComPtr<IDispatch> object;
    hr = automation_client::createObject(&object);
    ASSERT_HR(hr, S_OK);
    std::int32_t id = 0;
    EXPECT_HR(automation_client::readId(object.Get(), id), S_OK);
    EXPECT_EQ(id, objectsCreated());
    EXPECT_EQ(activeId(hr), id) << describeHresult(hr);
  }
  EXPECT_EQ(quit_(), 0);
  EXPECT_EQ(activeId(hr), -1);
  EXPECT_HR(hr, MK_E_UNAVAILABLE);

  // The creating client had its error at the first quit.
  const std::deque<std::string> rest = client.readAll(kClientMs);
  DWORD exitCode = 0;
  EXPECT_TRUE(client.waitForExit(kClientMs, exitCode)) << "the creating client still waits";
  client.terminate();
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_NE(rest[0].find(" created, then failed 0x8"), std::string::npos) << rest[0];
  EXPECT_EQ(exitCode, 1u);
}

DWORD WINAPI fetchGrantEvent(void* slot) {
  orvWin32_getInternalData(slot, sizeof(HANDLE), 133, 0, 0);
  return 0;
}

// The host's handshake thread stopped in the middle of a request (here: while withholding its
// grant) settles that request: the host services, which wait for the handshake to settle before
// they answer, do not wait for one that nobody will finish.
TEST_F(InProcessServer, StoppingInTheMiddleOfARequestLeavesNothingToWaitFor) {
  ASSERT_EQ(orvHost_startAutomation(/*grantAutomatically=*/0), 0);
  HANDLE request = nullptr;
  HANDLE release = nullptr;
  ASSERT_EQ(orvWin32_getInternalData(&request, sizeof request, 131, 0, 0), 0);
  ASSERT_EQ(orvWin32_getInternalData(&release, sizeof release, 132, 0, 0), 0);
  orvHost_clearAutomationLog();
  ResetEvent(release);
  SetEvent(request);  // as a module's CreateInstance does
  const DWORD start = GetTickCount();
  while (automationLog().size() < 2 && GetTickCount() - start < kServerReachableMs) Sleep(10);
  orvHost_stopAutomation();
  ResetEvent(request);
  SetEvent(release);
  EXPECT_EQ(automationLog(),
            (std::vector<std::string>{"request release=reset", "withheld", "stopped"}));

  // Far less than the 5 s that a host service gives an open request to settle.
  HANDLE grant = nullptr;
  const orv::UniqueHandle fetching(CreateThread(nullptr, 0, fetchGrantEvent, &grant, 0, nullptr));
  ASSERT_TRUE(fetching);
  const bool answered = WaitForSingleObject(fetching.get(), 2500) == WAIT_OBJECT_0;
  WaitForSingleObject(fetching.get(), 10000);
  EXPECT_TRUE(answered) << "a host service waited for the stopped request";
  EXPECT_NE(grant, nullptr);
}

}  // namespace
