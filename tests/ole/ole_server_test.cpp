// The automation server under real COM: `orvhost serve olebridge.dll` in a process of its own,
// and this test program (and, where several are needed, automation_client processes) as its
// clients. Every wait is bounded; a child that hangs is ended by its handle.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "automation_client_calls.h"
#include "child_process.h"
#include "com_objects.h"
#include "hresult_printer.h"
#include "unique_handle.h"

namespace {

using ole_tests::ChildProcess;
using ole_tests::describeHresult;
using orv::ComPtr;

constexpr DWORD kAnswerMs = 15000;  // longer than the module's bounded quit (5 s)
constexpr DWORD kServerReachableMs = 15000;
constexpr DWORD kClientMs = 60000;
// How long a client that calls through a quit may take to get its error and end.
constexpr DWORD kThroughQuitMs = 15000;
// How long a call must stay unanswered to count as not served while a grant is withheld.
constexpr DWORD kNotServedMs = 1500;

std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at - start));
    if (at == std::string::npos) return parts;
    start = at + separator.size();
  }
}

// The log lines of one creation's handshake, as the host sees them.
std::vector<std::string> handshakeLines() {
  return {"data 131", "data 132",
          "data 133", "request release=reset",
          "grant",    "release request=reset"};
}

std::vector<std::string> creationLines(int id) {
  std::vector<std::string> lines = handshakeLines();
  lines.push_back("init");
  lines.push_back("automation outer=null iid=IDispatch -> object " + std::to_string(id));
  return lines;
}

std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// `orvhost serve olebridge.dll OPTIONS`, driven through its standard input.
class ServedHost {
 public:
  bool start(const std::string& options, std::string& error) {
    const std::string folder = ole_tests::programFolder();
    if (!process_.start(
            "\"" + folder + "orvhost.exe\" serve \"" + folder + "olebridge.dll\" " + options,
            error)) {
      return false;
    }
    std::string line;
    if (!process_.readLine(line, kAnswerMs) || line != "serving") {
      error = "orvhost did not say serving; it said: " + line;
      return false;
    }
    return true;
  }

  // One command and its one-line answer ("" when none came in time).
  std::string ask(const std::string& command) {
    std::string line;
    if (!process_.writeLine(command) || !process_.readLine(line, kAnswerMs)) return "";
    return line;
  }

  // The number in the answer "WHAT N", or -1.
  int count(const std::string& what) {
    const std::string reply = ask(what);
    if (reply.compare(0, what.size() + 1, what + " ") != 0) return -1;
    return std::atoi(reply.c_str() + what.size() + 1);
  }

  std::vector<std::string> log() {
    const std::string reply = ask("log");
    if (reply.compare(0, 4, "log ") != 0) return {"(no log answer: " + reply + ")"};
    return split(reply.substr(4), "; ");
  }

  // Asks for the count `what` until it is `expected`, for `timeoutMs` at most; the last answer.
  int awaitCount(const std::string& what, int expected, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
      const int now = count(what);
      if (now == expected || GetTickCount() - start >= timeoutMs) return now;
      Sleep(50);
    }
  }

  // Asks `grant` until a withheld request was granted, for `timeoutMs` at most.
  bool grantWhenRequested(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
      if (ask("grant") == "grant 1") return true;
      if (GetTickCount() - start >= timeoutMs) return false;
      Sleep(50);
    }
  }

  // Ends the input; the host then quits and unloads as needed and exits.
  bool finish(DWORD& exitCode) {
    process_.closeInput();
    return process_.waitForExit(kAnswerMs * 2, exitCode);
  }

 private:
  ChildProcess process_;
};

// An automation_client process with the given actions.
std::unique_ptr<ChildProcess> startClient(const std::string& actions) {
  auto client = std::make_unique<ChildProcess>();
  std::string error;
  const std::string folder = ole_tests::programFolder();
  if (!client->start("\"" + folder + "automation_client.exe\" " + actions, error)) {
    ADD_FAILURE() << error;
  }
  return client;
}

std::vector<std::string> lines(const std::deque<std::string>& said) {
  return std::vector<std::string>(said.begin(), said.end());
}

// The output of `client` up to and including `wanted`, within `timeoutMs`; what came instead.
bool readUntil(ChildProcess& client, const std::string& wanted, DWORD timeoutMs,
               std::vector<std::string>& seen) {
  const DWORD start = GetTickCount();
  std::string line;
  for (;;) {
    const DWORD spent = GetTickCount() - start;
    if (spent >= timeoutMs || !client.readLine(line, timeoutMs - spent)) return false;
    seen.push_back(line);
    if (line == wanted) return true;
  }
}

// One call on the factory, made from a thread and apartment of its own with a factory of its own,
// so that the test can watch whether the call is answered. The thread's state is shared with it,
// so that a thread still inside its call when the test ends (the test failed) touches nothing
// freed; it ends when the server process goes.
class FactoryCallThread {
 public:
  enum class Call { QUERY_INTERFACE, CREATE_INSTANCE };

  explicit FactoryCallThread(Call call) : state_(std::make_shared<State>()) {
    std::shared_ptr<State> state = state_;
    std::thread([state, call] { run(*state, call); }).detach();
  }
  // A thread that was never told to call ends without calling.
  ~FactoryCallThread() {
    state_->cancelled = true;
    SetEvent(state_->go.get());
  }
  FactoryCallThread(const FactoryCallThread&) = delete;
  FactoryCallThread& operator=(const FactoryCallThread&) = delete;

  bool holdsFactory(DWORD timeoutMs, HRESULT& found) const {
    const bool ready = WaitForSingleObject(state_->ready.get(), timeoutMs) == WAIT_OBJECT_0;
    found = state_->found;
    return ready && SUCCEEDED(found);
  }
  // Makes the call; true once the thread is about to make it.
  bool call(DWORD timeoutMs) {
    state_->cancelled = false;
    SetEvent(state_->go.get());
    return WaitForSingleObject(state_->calling.get(), timeoutMs) == WAIT_OBJECT_0;
  }
  bool answered(DWORD timeoutMs) const {
    return WaitForSingleObject(state_->answered.get(), timeoutMs) == WAIT_OBJECT_0;
  }
  HRESULT result() const { return state_->result; }

 private:
  static orv::UniqueHandle manualEvent() {
    return orv::UniqueHandle(CreateEventA(/*lpEventAttributes=*/nullptr, /*bManualReset=*/TRUE,
                                          /*bInitialState=*/FALSE, /*lpName=*/nullptr));
  }
  struct State {
    orv::UniqueHandle ready = manualEvent(), go = manualEvent(), calling = manualEvent(),
                      answered = manualEvent();
    std::atomic<bool> cancelled{true};
    HRESULT found = E_FAIL;
    HRESULT result = E_FAIL;
  };

  static void run(State& state, Call call) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
      ComPtr<IClassFactory> factory;
      state.found = CoGetClassObject(automation_client::kClsidAutomationServer, CLSCTX_LOCAL_SERVER,
                                     nullptr, IID_IClassFactory, &factory);
      SetEvent(state.ready.get());
      WaitForSingleObject(state.go.get(), INFINITE);
      if (SUCCEEDED(state.found) && !state.cancelled) {
        SetEvent(state.calling.get());
        ComPtr<IUnknown> got;
        state.result = call == Call::QUERY_INTERFACE
                           ? factory->QueryInterface(IID_IPersist, &got)
                           : factory->CreateInstance(nullptr, IID_IDispatch, &got);
        SetEvent(state.answered.get());
      }
    }
    CoUninitialize();
  }

  std::shared_ptr<State> state_;
};

class ServedAutomation : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override {
    if (started_) {
      DWORD exitCode = 0;
      EXPECT_TRUE(host_.finish(exitCode)) << "orvhost did not end after its input";
      EXPECT_EQ(exitCode, 0u);
    }
    CoUninitialize();
  }

  void serve(const std::string& options = "") {
    std::string error;
    ASSERT_TRUE(host_.start(options, error)) << error;
    started_ = true;
    const HRESULT hr = automation_client::waitForServer(kServerReachableMs);
    ASSERT_HR(hr, S_OK) << "the class never became reachable";
  }

  static std::int32_t idOf(IDispatch* object) {
    std::int32_t id = -1;
    const HRESULT hr = automation_client::readId(object, id);
    EXPECT_HR(hr, S_OK);
    return id;
  }

  // The Id of the running object, or -1 with `hr` set when there is none.
  static std::int32_t activeId(HRESULT& hr) {
    ComPtr<IDispatch> running;
    hr = automation_client::activeObject(&running);
    if (FAILED(hr)) return -1;
    return idOf(running.Get());
  }

  ServedHost host_;
  bool started_ = false;
};

TEST_F(ServedAutomation, CreatesTheHostObjectThroughTheHandshake) {
  serve();
  ComPtr<IDispatch> object;
  HRESULT hr = automation_client::createObject(&object);
  ASSERT_HR(hr, S_OK);
  ASSERT_NE(object.Get(), nullptr);
  EXPECT_EQ(idOf(object.Get()), 1);
  std::string name;
  EXPECT_HR(automation_client::readName(object.Get(), name), S_OK);
  EXPECT_EQ(name, "Orvanta");
  std::string result;
  EXPECT_HR(automation_client::execute(object.Get(), "draw line 0,0 10,10", result), S_OK);
  EXPECT_EQ(result, "draw line 0,0 10,10");

  EXPECT_EQ(host_.log(), joined({creationLines(1), {"execute \"draw line 0,0 10,10\""}}));
  EXPECT_EQ(host_.count("requests"), 1);
  EXPECT_EQ(host_.count("grants"), 1);
  EXPECT_EQ(host_.count("objects"), 1);
  // Released by its client, the object lives on through its running-object registration.
  object.Reset();
  EXPECT_EQ(host_.count("live"), 1);
  EXPECT_EQ(activeId(hr), 1) << describeHresult(hr);
}

TEST_F(ServedAutomation, EachNewObjectReplacesTheRunningObject) {
  serve();
  HRESULT hr = S_OK;
  EXPECT_EQ(activeId(hr), -1);
  EXPECT_HR(hr, MK_E_UNAVAILABLE);

  std::vector<ComPtr<IDispatch>> held;
  for (int id = 1; id <= 3; ++id) {
    ComPtr<IDispatch> object;
    hr = automation_client::createObject(&object);
    ASSERT_HR(hr, S_OK) << "object " << id;
    EXPECT_EQ(idOf(object.Get()), id);
    EXPECT_EQ(activeId(hr), id) << "after creating object " << id << ": " << describeHresult(hr);
    held.push_back(std::move(object));
  }
  // A client in another process creates the fourth; it becomes the running one for us too.
  auto client = startClient("create active");
  const std::deque<std::string> said = client->readAll(kClientMs);
  DWORD exitCode = 1;
  EXPECT_TRUE(client->waitForExit(kClientMs, exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(std::vector<std::string>(said.begin(), said.end()),
            (std::vector<std::string>{"create Id=4 Name=Orvanta", "active Id=4"}));
  EXPECT_EQ(activeId(hr), 4) << describeHresult(hr);
  // The earlier objects live on with their clients, unregistered.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(idOf(held[i].Get()), i + 1);
  EXPECT_EQ(host_.count("live"), 4);
  held.clear();
  EXPECT_EQ(host_.count("live"), 1) << "only the running object's registration holds one";
}

// A failing script service: E_OUTOFMEMORY, no object, the running object unchanged, and no Id
// used up.
TEST_F(ServedAutomation, FailingScriptServiceLeavesTheRunningObject) {
  struct Case {
    const char* failure;
    std::vector<std::string> afterHandshake;
  };
  const Case cases[] = {
      {"init", {"init failed"}},
      {"automation", {"init", "automation outer=null iid=IDispatch -> failed"}},
      // 1 is S_FALSE, a success code to COM, yet not the 0 that means success; the host did
      // store an object, which is not the client's.
      {"automation-s-false", {"init", "automation outer=null iid=IDispatch -> returned 1"}},
  };
  serve();
  std::int32_t nextId = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    ComPtr<IDispatch> first;
    ASSERT_HR(automation_client::createObject(&first), S_OK);
    EXPECT_EQ(idOf(first.Get()), nextId);
    ASSERT_EQ(host_.ask(std::string("fail-script ") + c.failure),
              std::string("fail-script ") + c.failure);
    ASSERT_EQ(host_.ask("clear-log"), "cleared");

    ComPtr<IDispatch> refused;
    HRESULT hr = automation_client::createObject(&refused);
    EXPECT_HR(hr, E_OUTOFMEMORY);
    EXPECT_EQ(refused.Get(), nullptr);
    EXPECT_EQ(host_.log(), joined({handshakeLines(), c.afterHandshake}));
    EXPECT_EQ(activeId(hr), nextId) << describeHresult(hr);

    ASSERT_EQ(host_.ask("fail-script none"), "fail-script none");
    ComPtr<IDispatch> next;
    ASSERT_HR(automation_client::createObject(&next), S_OK);
    EXPECT_EQ(idOf(next.Get()), nextId + 1);
    EXPECT_EQ(activeId(hr), nextId + 1) << describeHresult(hr);
    nextId += 2;
  }
}

// The running-object registration fails for an object that cannot be marshalled: the client
// gets that failure, the object is given back to the host (nothing leaks), and nothing is left
// registered, since the previous registration was withdrawn before the attempt.
TEST_F(ServedAutomation, FailedRegistrationGivesTheObjectBack) {
  serve();
  ComPtr<IDispatch> first;
  ASSERT_HR(automation_client::createObject(&first), S_OK);
  ASSERT_EQ(host_.ask("fail-script marshal"), "fail-script marshal");

  ComPtr<IDispatch> refused;
  HRESULT hr = automation_client::createObject(&refused);
  EXPECT_TRUE(FAILED(hr)) << describeHresult(hr);
  EXPECT_NE(hr, E_OUTOFMEMORY) << "the registration's own failure reaches the client: "
                               << describeHresult(hr);
  EXPECT_EQ(refused.Get(), nullptr);
  EXPECT_EQ(host_.count("objects"), 2) << "the host did create the second object";
  EXPECT_EQ(host_.count("live"), 1) << "only the first object, which this client holds, lives";
  EXPECT_EQ(activeId(hr), -1);
  EXPECT_HR(hr, MK_E_UNAVAILABLE);

  ASSERT_EQ(host_.ask("fail-script none"), "fail-script none");
  ComPtr<IDispatch> third;
  ASSERT_HR(automation_client::createObject(&third), S_OK);
  EXPECT_EQ(idOf(third.Get()), 3);
  EXPECT_EQ(activeId(hr), 3) << describeHresult(hr);
}

// The factory as a client in another process reaches it: through its proxy.
TEST_F(ServedAutomation, FactoryAnswersItsClients) {
  serve();
  ComPtr<IClassFactory> factory;
  HRESULT hr = CoGetClassObject(automation_client::kClsidAutomationServer, CLSCTX_LOCAL_SERVER,
                                nullptr, IID_IClassFactory, &factory);
  ASSERT_HR(hr, S_OK);

  struct Case {
    const char* name;
    const IID* iid;
    HRESULT expected;
  };
  const Case cases[] = {{"IUnknown", &IID_IUnknown, S_OK},
                        {"IClassFactory", &IID_IClassFactory, S_OK},
                        {"IDispatch", &IID_IDispatch, E_NOINTERFACE},
                        {"IPersist", &IID_IPersist, E_NOINTERFACE}};
  for (const Case& c : cases) {
    void* found = reinterpret_cast<void*>(1);
    hr = factory->QueryInterface(*c.iid, &found);
    EXPECT_HR(hr, c.expected) << c.name;
    EXPECT_EQ(found != nullptr, c.expected == S_OK) << c.name;
    const ComPtr<IUnknown> given =
        orv::adoptReference(SUCCEEDED(hr) ? static_cast<IUnknown*>(found) : nullptr);
  }
  // LockServer is not asked here: Wine's factory proxy answers it locally (E_NOTIMPL) and never
  // calls the server. ole_inproc_test calls the factory itself for it.

  // Aggregation cannot cross processes: the proxy refuses it before the server sees it.
  ComPtr<IUnknown> aggregated;
  hr = factory->CreateInstance(factory.Get(), IID_IUnknown, &aggregated);
  EXPECT_HR(hr, CLASS_E_NOAGGREGATION);
  EXPECT_EQ(aggregated.Get(), nullptr);

  ComPtr<IDispatch> object;
  hr = factory->CreateInstance(nullptr, IID_IDispatch, &object);
  ASSERT_HR(hr, S_OK);
  EXPECT_EQ(idOf(object.Get()), 1);
  // A second reference and its release leave the factory working.
  { const ComPtr<IClassFactory> secondOwner = factory; }
  ComPtr<IUnknown> second;
  hr = factory->CreateInstance(nullptr, IID_IUnknown, &second);
  EXPECT_HR(hr, S_OK);
  EXPECT_EQ(host_.count("requests"), 2);
  EXPECT_EQ(host_.log(), joined({creationLines(1),
                                 handshakeLines(),
                                 {"init", "automation outer=null iid=IUnknown -> object 2"}}));
}

// Clients in several processes create at the same time. (GetActiveObject is not asked meanwhile:
// between the withdrawal of one registration and the next, the running-object table briefly has
// none, and it answers without the server.)
TEST_F(ServedAutomation, SeveralClientProcessesAtOnce) {
  serve();
  constexpr int kClients = 4;
  constexpr int kObjectsEach = 3;
  std::vector<std::unique_ptr<ChildProcess>> clients;
  for (int k = 0; k < kClients; ++k) {
    std::string actions = "--wait 10000";
    for (int n = 0; n < kObjectsEach; ++n) {
      actions += " create execute c" + std::to_string(k) + "-" + std::to_string(n);
    }
    clients.push_back(startClient(actions));
  }
  std::vector<int> ids;
  for (int k = 0; k < kClients; ++k) {
    SCOPED_TRACE("client " + std::to_string(k));
    const std::deque<std::string> said = clients[k]->readAll(kClientMs);
    DWORD exitCode = 1;
    EXPECT_TRUE(clients[k]->waitForExit(kClientMs, exitCode));
    EXPECT_EQ(exitCode, 0u);
    ASSERT_EQ(said.size(), 2u * kObjectsEach);
    for (int n = 0; n < kObjectsEach; ++n) {
      const std::string& created = said[2 * n];
      int id = 0;
      char name[32] = {};
      ASSERT_EQ(std::sscanf(created.c_str(), "create Id=%d Name=%31s", &id, name), 2) << created;
      EXPECT_STREQ(name, "Orvanta");
      ids.push_back(id);
      const std::string text = "c" + std::to_string(k) + "-" + std::to_string(n);
      EXPECT_EQ(said[2 * n + 1], "execute \"" + text + "\" -> \"" + text + "\"");
    }
  }
  std::sort(ids.begin(), ids.end());
  std::vector<int> expected(kClients * kObjectsEach);
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i) + 1;
  EXPECT_EQ(ids, expected) << "every object has an Id of its own";
  EXPECT_EQ(host_.count("requests"), kClients * kObjectsEach);
  EXPECT_EQ(host_.count("grants"), kClients * kObjectsEach);
  HRESULT hr = S_OK;
  EXPECT_EQ(activeId(hr), kClients * kObjectsEach) << describeHresult(hr);
  EXPECT_EQ(host_.count("live"), 1);
}

// After quit nobody reaches the class or the running object, objects that clients still hold
// are cut off and freed, and the host unloads the module.
TEST_F(ServedAutomation, QuitWithdrawsTheServer) {
  serve();
  ComPtr<IDispatch> object;
  ASSERT_HR(automation_client::createObject(&object), S_OK);
  ComPtr<IClassFactory> factory;
  ASSERT_HR(CoGetClassObject(automation_client::kClsidAutomationServer, CLSCTX_LOCAL_SERVER,
                             nullptr, IID_IClassFactory, &factory),
            S_OK);

  EXPECT_EQ(host_.ask("quit"), "quit 0");
  ComPtr<IDispatch> late;
  HRESULT hr = automation_client::createObject(&late);
  EXPECT_HR(hr, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(activeId(hr), -1);
  EXPECT_HR(hr, MK_E_UNAVAILABLE);
  std::int32_t id = 0;
  hr = automation_client::readId(object.Get(), id);
  EXPECT_TRUE(FAILED(hr)) << "a held object is disconnected: " << describeHresult(hr);
  ComPtr<IDispatch> fromHeldFactory;
  hr = factory->CreateInstance(nullptr, IID_IDispatch, &fromHeldFactory);
  EXPECT_TRUE(FAILED(hr)) << "a held factory is disconnected: " << describeHresult(hr);
  EXPECT_EQ(host_.count("objects"), 1);
  EXPECT_EQ(host_.count("live"), 0);

  auto client = startClient("create active");
  const std::deque<std::string> said = client->readAll(kClientMs);
  EXPECT_EQ(std::vector<std::string>(said.begin(), said.end()),
            (std::vector<std::string>{"create failed 0x80040154", "active failed 0x800401E3"}));
  DWORD exitCode = 0;
  EXPECT_TRUE(client->waitForExit(kClientMs, exitCode));
  EXPECT_EQ(exitCode, 1u);

  EXPECT_EQ(host_.ask("quit"), "quit 0") << "a second quit finds nothing to do";
  EXPECT_EQ(host_.ask("unload"), "unloaded");
  EXPECT_EQ(host_.count("mapped"), 0) << "no server thread keeps the module";
}

TEST_F(ServedAutomation, ServesAgainAfterQuitAndInit) {
  serve();
  ComPtr<IDispatch> first;
  ASSERT_HR(automation_client::createObject(&first), S_OK);
  EXPECT_EQ(host_.ask("quit"), "quit 0");
  EXPECT_EQ(host_.ask("init"), "init 0");
  ASSERT_HR(automation_client::waitForServer(kServerReachableMs), S_OK);
  ComPtr<IDispatch> second;
  ASSERT_HR(automation_client::createObject(&second), S_OK);
  EXPECT_EQ(idOf(second.Get()), 2);
  HRESULT hr = S_OK;
  EXPECT_EQ(activeId(hr), 2) << describeHresult(hr);
}

// A second init while the server runs starts no second server: one quit then withdraws every
// registration.
TEST_F(ServedAutomation, SecondInitKeepsTheOneServer) {
  serve();
  EXPECT_EQ(host_.ask("init"), "init 0");
  ComPtr<IDispatch> object;
  ASSERT_HR(automation_client::createObject(&object), S_OK);
  EXPECT_EQ(idOf(object.Get()), 1);
  object.Reset();
  EXPECT_EQ(host_.ask("quit"), "quit 0");
  HRESULT hr = automation_client::createObject(&object);
  EXPECT_HR(hr, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(activeId(hr), -1);
  EXPECT_HR(hr, MK_E_UNAVAILABLE);
  EXPECT_EQ(host_.ask("unload"), "unloaded");
  EXPECT_EQ(host_.count("mapped"), 0);
}

// A host that never grants: the creation waits, and no other call is served meanwhile. Quit
// returns after its bounded wait, and the host unloads and exits without a crash while the
// server thread still waits (it keeps the module mapped).
TEST_F(ServedAutomation, QuitIsBoundedWhenTheHostNeverGrants) {
  serve("--grant never");
  auto waiting = startClient("create");
  std::string line;
  EXPECT_FALSE(waiting->readLine(line, 1500)) << "the creation went on without a grant: " << line;
  EXPECT_TRUE(waiting->running());
  auto blocked = startClient("active");  // the running-object table does not need the server
  const std::deque<std::string> said = blocked->readAll(kClientMs);
  EXPECT_EQ(std::vector<std::string>(said.begin(), said.end()),
            std::vector<std::string>{"active failed 0x800401E3"});
  EXPECT_EQ(host_.count("requests"), 1);
  EXPECT_EQ(host_.count("grants"), 0);
  EXPECT_EQ(host_.count("objects"), 0);

  const DWORD start = GetTickCount();
  EXPECT_EQ(host_.ask("quit"), "quit 0");
  EXPECT_LT(GetTickCount() - start, kAnswerMs);
  waiting->terminate();
  EXPECT_EQ(host_.ask("unload"), "unloaded");
  EXPECT_EQ(host_.count("mapped"), 1) << "the waiting server thread holds the module";
  EXPECT_EQ(host_.ask("grants"), "grants 0");
}

// A grant that comes after a quit gave up waiting: the pending creation goes through the rest of
// its handshake (the host sees the release) but calls no script service and registers nothing,
// since the host has already been told that quit is done; the client gets CO_E_SERVER_STOPPING.
// The server thread then carries out the quit it was sent and ends, giving the module back.
TEST_F(ServedAutomation, ALateGrantCreatesNothing) {
  serve("--grant never");
  auto waiting = startClient("create");
  ASSERT_EQ(host_.awaitCount("requests", 1, kAnswerMs), 1);
  EXPECT_EQ(host_.ask("quit"), "quit 0");
  EXPECT_EQ(host_.ask("grant"), "grant 1");
  EXPECT_EQ(lines(waiting->readAll(kClientMs)),
            std::vector<std::string>{"create failed 0x80080008"});
  DWORD exitCode = 0;
  EXPECT_TRUE(waiting->waitForExit(kClientMs, exitCode)) << "the client still waits";
  EXPECT_EQ(exitCode, 1u);
  EXPECT_EQ(host_.count("objects"), 0);
  EXPECT_EQ(host_.log(),
            (std::vector<std::string>{"data 131", "data 132", "data 133", "request release=reset",
                                      "withheld", "grant", "release request=reset"}));

  // The thread ends shortly after; this quit waits for that.
  EXPECT_EQ(host_.ask("quit"), "quit 0");
  HRESULT hr = S_OK;
  ComPtr<IDispatch> late;
  hr = automation_client::createObject(&late);
  EXPECT_HR(hr, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(activeId(hr), -1);
  EXPECT_HR(hr, MK_E_UNAVAILABLE);
  EXPECT_EQ(host_.count("live"), 0);
  EXPECT_EQ(host_.ask("unload"), "unloaded");
  EXPECT_EQ(host_.count("mapped"), 0);
}

// An init after a quit that gave up waiting (the server thread still waits for a grant) does not
// go unheard: once the grant comes, the thread carries out the quit and then serves afresh, so
// that the host's last word, init, holds. A further quit then ends it.
TEST_F(ServedAutomation, InitAfterATimedOutQuitServesAgain) {
  serve("--grant never");
  ComPtr<IClassFactory> oldFactory;
  ASSERT_HR(CoGetClassObject(automation_client::kClsidAutomationServer, CLSCTX_LOCAL_SERVER,
                             nullptr, IID_IClassFactory, &oldFactory),
            S_OK);
  auto waiting = startClient("create");
  ASSERT_EQ(host_.awaitCount("requests", 1, kAnswerMs), 1);
  EXPECT_EQ(host_.ask("quit"), "quit 0");
  EXPECT_EQ(host_.ask("init"), "init 0");
  EXPECT_EQ(host_.ask("grant"), "grant 1");
  // (Had it created, the old factory would go on creating, and wait for grants, below.)
  ASSERT_EQ(lines(waiting->readAll(kClientMs)),
            std::vector<std::string>{"create failed 0x80080008"});

  // The old server refuses every creation while it withdraws, until its factory is cut off. Only
  // then can the class be reached again, by the new server.
  const DWORD start = GetTickCount();
  HRESULT hr = CO_E_SERVER_STOPPING;
  while (hr == CO_E_SERVER_STOPPING && GetTickCount() - start < kAnswerMs) {
    ComPtr<IDispatch> refused;
    hr = oldFactory->CreateInstance(nullptr, IID_IDispatch, &refused);
    EXPECT_EQ(refused.Get(), nullptr);
    if (hr == CO_E_SERVER_STOPPING) Sleep(20);
  }
  EXPECT_TRUE(FAILED(hr) && hr != CO_E_SERVER_STOPPING)
      << "the old factory still answers: " << describeHresult(hr);
  hr = automation_client::waitForServer(kServerReachableMs);
  ASSERT_HR(hr, S_OK) << "no server after the init";

  auto client = startClient("create active");
  EXPECT_TRUE(host_.grantWhenRequested(kAnswerMs));
  EXPECT_EQ(lines(client->readAll(kClientMs)),
            (std::vector<std::string>{"create Id=1 Name=Orvanta", "active Id=1"}));
  EXPECT_EQ(host_.count("objects"), 1);

  EXPECT_EQ(host_.ask("quit"), "quit 0");
  ComPtr<IDispatch> late;
  hr = automation_client::createObject(&late);
  EXPECT_HR(hr, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(host_.ask("unload"), "unloaded");
  EXPECT_EQ(host_.count("mapped"), 0) << "the server thread has ended";
}

// While the host withholds its grant, the server thread waits without dispatching anything: no
// other call on the factory is served meanwhile, neither a second creation nor a QueryInterface
// that only the server can answer. Each is served once the grant has come.
TEST_F(ServedAutomation, NoFactoryCallIsServedWhileAGrantIsWithheld) {
  struct Case {
    const char* name;
    FactoryCallThread::Call call;
    HRESULT expected;
  };
  const Case cases[] = {
      {"QueryInterface for IPersist", FactoryCallThread::Call::QUERY_INTERFACE, E_NOINTERFACE},
      {"a second CreateInstance", FactoryCallThread::Call::CREATE_INSTANCE, S_OK},
  };
  serve("--grant never");
  int requests = 0;
  int objects = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FactoryCallThread call(c.call);
    HRESULT hr = E_FAIL;
    ASSERT_TRUE(call.holdsFactory(kAnswerMs, hr)) << describeHresult(hr);
    auto waiting = startClient("create");
    ASSERT_EQ(host_.awaitCount("requests", requests + 1, kAnswerMs), requests + 1);
    ASSERT_TRUE(call.call(kAnswerMs));
    EXPECT_FALSE(call.answered(kNotServedMs))
        << "served while the grant was withheld: " << describeHresult(call.result());
    EXPECT_EQ(host_.count("requests"), requests + 1);
    EXPECT_EQ(host_.count("objects"), objects);

    EXPECT_EQ(host_.ask("grant"), "grant 1");
    const std::string created = "create Id=" + std::to_string(objects + 1) + " Name=Orvanta";
    requests += 1;
    objects += 1;
    if (c.call == FactoryCallThread::Call::CREATE_INSTANCE) {
      // The second creation now has its own handshake, during which the first client's own
      // calls (it reads Id and Name) wait in their turn.
      EXPECT_TRUE(host_.grantWhenRequested(kAnswerMs));
      requests += 1;
      objects += 1;
    }
    EXPECT_EQ(lines(waiting->readAll(kClientMs)), std::vector<std::string>{created});
    ASSERT_TRUE(call.answered(kClientMs)) << "never served";
    EXPECT_HR(call.result(), c.expected);
    EXPECT_EQ(host_.count("requests"), requests);
  }
}

// A client that keeps calling an object through a quit gets an error and ends, whether the object
// is the running one or an earlier one that only the client holds; the server thread ends too.
TEST_F(ServedAutomation, AClientCallingThroughQuitGetsAnError) {
  struct Case {
    const char* name;
    const char* actions;
  };
  const Case cases[] = {
      {"the running object, back to back", "create read-loop 0"},
      {"the running object, every 50 ms", "create read-loop 50"},
      {"an earlier object, back to back", "create create read-loop 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServedHost host;
    std::string error;
    ASSERT_TRUE(host.start("", error)) << error;
    auto client = startClient(std::string("--wait 10000 ") + c.actions);
    std::vector<std::string> seen;
    ASSERT_TRUE(readUntil(*client, "read-loop started", kClientMs, seen))
        << ::testing::PrintToString(seen);

    EXPECT_EQ(host.ask("quit"), "quit 0");
    const std::vector<std::string> rest = lines(client->readAll(kThroughQuitMs));
    DWORD exitCode = 0;
    EXPECT_TRUE(client->waitForExit(kAnswerMs, exitCode)) << "the client still waits";
    client->terminate();
    ASSERT_EQ(rest.size(), 1u) << ::testing::PrintToString(rest);
    EXPECT_EQ(rest[0].compare(0, 10, "read-loop "), 0) << rest[0];
    EXPECT_NE(rest[0].find(" reads, then failed 0x8"), std::string::npos) << rest[0];
    EXPECT_EQ(exitCode, 1u);
    EXPECT_EQ(host.ask("unload"), "unloaded");
    EXPECT_EQ(host.count("mapped"), 0) << "the server thread has not ended";
    DWORD hostExit = 1;
    EXPECT_TRUE(host.finish(hostExit));
    EXPECT_EQ(hostExit, 0u);
  }
}

// A command with a word too many is refused, not carried out, and serving goes on.
TEST_F(ServedAutomation, ACommandWithWordsTooManyIsRefusedAndServingGoesOn) {
  serve();
  struct Case {
    const char* line;
    const char* answer;
  };
  const Case cases[] = {
      {"quit now", "error quit takes no words, not: quit now"},
      {"grants", "grants 0"},
      {"fail-script init now", "error fail-script takes one word, not: fail-script init now"},
      {"live extra words", "error live takes no words, not: live extra words"},
      {"unload\x1b[2J", "error unknown command: unload\\x1b[2J"},
      {"mapped", "mapped 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(host_.ask(c.line), c.answer) << c.line;
  // The quit that was refused did not happen: the class is still served.
  ComPtr<IDispatch> object;
  EXPECT_HR(automation_client::createObject(&object), S_OK);
}

}  // namespace
