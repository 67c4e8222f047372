#include "olebridge_host_round.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "automation_control.h"
#include "child_process.h"
#include "growth_limits.h"
#include "module_loader.h"
#include "platform_allowance.h"
#include "process_figures.h"

namespace cycles {
namespace {

using InitServerFn = bool(ORV_CDECL*)();
using QuitServerFn = std::int32_t(ORV_CDECL*)();

constexpr char kModule[] = OLEBRIDGE_MODULE;
constexpr DWORD kClientMs = 30000;       // a client process's answers and its end
constexpr DWORD kRequestSeenMs = 15000;  // until the host has seen a client's request
constexpr DWORD kQuitBoundMs = 7000;     // quit itself waits 5 s at most for the server thread
constexpr DWORD kQuitGivesUpMs = 4000;   // a quit without the grant waits (5 s) before it gives up
constexpr DWORD kUnmappedMs = 10000;     // until the module has left the process after its unload
constexpr DWORD kGrantDuringQuitMs = 300;
// Longer than the platform's threads linger after their work: an idle worker of Wine's thread pool
// ends after 5 s.
constexpr DWORD kPoolWorkerQuietMs = 6000;
constexpr char kCreate[] = "--wait 15000 create";
constexpr char kStopping[] = "create failed 0x80080008";  // CO_E_SERVER_STOPPING
constexpr char kOutOfMemory[] = "create failed 0x8007000E";

// What went wrong, one sentence each, with the cycle it happened in.
class Problems {
 public:
  void setCycle(const std::string& cycle) { prefix_ = cycle + ": "; }
  bool check(bool ok, const std::string& what) {
    if (!ok) list_.push_back(prefix_ + what);
    return ok;
  }
  bool any() const { return !list_.empty(); }
  const std::vector<std::string>& list() const { return list_; }

 private:
  std::string prefix_;
  std::vector<std::string> list_;
};

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

OrvAutomationCounts automationCounts() {
  OrvAutomationCounts counts{};
  orvHost_automationCounts(&counts);
  return counts;
}

bool waitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(10);
  }
}

bool moduleMapped() {
  return GetModuleHandleA(kModule) != nullptr;
}

// The module, loaded as the host loads it, and its two exports.
class ServedModule {
 public:
  bool load(Problems& p) {
    std::string error;
    if (!p.check(module_.load(kModule, error),
                 "cannot load " + std::string(kModule) + ": " + error))
      return false;
    init_ = reinterpret_cast<InitServerFn>(module_.symbol("ovAuto_initServer"));
    quit_ = reinterpret_cast<QuitServerFn>(module_.symbol("ovAuto_quitServer"));
    return p.check(init_ != nullptr && quit_ != nullptr, "the module lacks its exports");
  }

  void init(Problems& p) { p.check(!init_(), "ovAuto_initServer returned true"); }

  // Calls ovAuto_quitServer; the milliseconds it took.
  DWORD quit(Problems& p) {
    const DWORD start = GetTickCount();
    const std::int32_t result = quit_();
    const DWORD spent = GetTickCount() - start;
    p.check(result == 0, "ovAuto_quitServer returned " + std::to_string(result));
    p.check(spent <= kQuitBoundMs, "ovAuto_quitServer took " + std::to_string(spent) + " ms");
    return spent;
  }

  // Frees the module. `awaitUnmapped`: checks that it leaves the process within kUnmappedMs.
  void unload(Problems& p, bool awaitUnmapped = true) {
    p.check(module_.unload(), "FreeLibrary failed: " + std::to_string(GetLastError()));
    if (awaitUnmapped) awaitGone(p);
  }

  static void awaitGone(Problems& p) {
    p.check(waitUntil([] { return !moduleMapped(); }, kUnmappedMs),
            "the module is still in the process " + std::to_string(kUnmappedMs) +
                " ms after its unload");
  }

 private:
  orvhost::LoadedModule module_;
  InitServerFn init_ = nullptr;
  QuitServerFn quit_ = nullptr;
};

std::unique_ptr<ole_tests::ChildProcess> startClient(const std::string& actions, Problems& p) {
  auto client = std::make_unique<ole_tests::ChildProcess>();
  std::string error;
  const std::string command =
      "\"" + ole_tests::programFolder() + "automation_client.exe\" " + actions;
  if (!p.check(client->start(command, error), error)) return nullptr;
  return client;
}

// Reads the client's output to its end and its exit code; checks both. Its lines, for more checks.
std::deque<std::string> finishClient(ole_tests::ChildProcess* client, DWORD expectedExit,
                                     const std::string& firstLineStart, Problems& p) {
  if (client == nullptr) return {};
  const std::deque<std::string> lines = client->readAll(kClientMs);
  DWORD exitCode = 0;
  if (!p.check(client->waitForExit(kClientMs, exitCode), "a client did not end")) {
    client->terminate();
    return lines;
  }
  const std::string first = lines.empty() ? "(nothing)" : lines.front();
  p.check(exitCode == expectedExit && first.compare(0, firstLineStart.size(), firstLineStart) == 0,
          "a client ended with " + std::to_string(exitCode) + " after saying \"" + first +
              "\"; expected " + std::to_string(expectedExit) + " after \"" + firstLineStart +
              "...\"");
  return lines;
}

void expectNoObjectAlive(Problems& p) {
  p.check(waitUntil([] { return automationCounts().liveObjects == 0; }, kUnmappedMs),
          std::to_string(automationCounts().liveObjects) + " automation objects still alive");
}

// Waits until the host has seen a request beyond `requestsBefore`.
bool awaitRequest(std::int32_t requestsBefore, Problems& p) {
  return p.check(
      waitUntil([&] { return automationCounts().requests > requestsBefore; }, kRequestSeenMs),
      "the client's creation never reached the host");
}

void serveCycle(int /*cycle*/, Problems& p) {
  ServedModule module;
  if (!module.load(p)) return;
  module.init(p);
  const auto client = startClient(kCreate, p);
  finishClient(client.get(), 0, "create Id=", p);
  module.quit(p);
  module.unload(p);
  expectNoObjectAlive(p);
}

void fiveClientsCycle(int /*cycle*/, Problems& p) {
  ServedModule module;
  if (!module.load(p)) return;
  module.init(p);
  std::vector<std::unique_ptr<ole_tests::ChildProcess>> clients;
  for (int i = 0; i < 5; ++i)
    clients.push_back(startClient(std::string(kCreate) + " execute ping", p));
  std::set<std::string> created;
  for (auto& client : clients) {
    const std::deque<std::string> lines = finishClient(client.get(), 0, "create Id=", p);
    if (lines.size() == 2) created.insert(lines[0]);
    p.check(lines.size() == 2 && lines[1] == "execute \"ping\" -> \"ping\"",
            "a client's call after its creation: " + (lines.size() > 1 ? lines[1] : "(none)"));
  }
  p.check(created.size() == clients.size(),
          "the five clients got " + std::to_string(created.size()) + " different objects");
  clients.clear();
  module.quit(p);
  module.unload(p);
  expectNoObjectAlive(p);
}

void killedClientCycle(int /*cycle*/, Problems& p) {
  ServedModule module;
  if (!module.load(p)) return;
  module.init(p);
  const OrvAutomationCounts before = automationCounts();
  auto client = startClient(kCreate, p);
  if (client == nullptr || !awaitRequest(before.requests, p)) return;
  // The client's CreateInstance is now in the server thread, waiting for the grant.
  client->terminate();
  DWORD exitCode = 0;
  p.check(client->waitForExit(kClientMs, exitCode), "the killed client did not end");
  client.reset();
  p.check(orvHost_grantPending() == 1, "no withheld request to grant");
  p.check(waitUntil([&] { return automationCounts().objectsCreated > before.objectsCreated; },
                    kClientMs),
          "the granted creation made no object");
  module.quit(p);
  module.unload(p);
  expectNoObjectAlive(p);
}

DWORD WINAPI grantLater(void* granted) {
  Sleep(kGrantDuringQuitMs);
  *static_cast<std::int32_t*>(granted) = orvHost_grantPending();
  return 0;
}

void quitWhileWaitingCycle(int cycle, Problems& p) {
  ServedModule module;
  if (!module.load(p)) return;
  module.init(p);
  const OrvAutomationCounts before = automationCounts();
  const auto client = startClient(kCreate, p);
  if (client == nullptr || !awaitRequest(before.requests, p)) return;
  if (cycle % 2 == 0) {
    // The grant comes while quit waits for the server thread, which then ends at once.
    std::int32_t granted = 0;
    const HANDLE granter = CreateThread(nullptr, 0, grantLater, &granted, 0, nullptr);
    if (!p.check(granter != nullptr, "cannot start the granting thread")) return;
    module.quit(p);
    WaitForSingleObject(granter, kRequestSeenMs);
    CloseHandle(granter);
    p.check(granted == 1, "no withheld request to grant during quit");
    module.unload(p);
  } else {
    // No grant before quit gives up; the thread carries the quit out once the grant comes, and
    // keeps the module loaded until then.
    const DWORD spent = module.quit(p);
    p.check(spent >= kQuitGivesUpMs, "ovAuto_quitServer returned after " + std::to_string(spent) +
                                         " ms while the server thread waited for a grant");
    module.unload(p, /*awaitUnmapped=*/false);
    p.check(moduleMapped(), "the module left the process while its server thread still ran");
    p.check(orvHost_grantPending() == 1, "no withheld request to grant after quit");
    ServedModule::awaitGone(p);
  }
  finishClient(client.get(), 1, kStopping, p);
  p.check(automationCounts().objectsCreated == before.objectsCreated,
          "an object was created after quit was asked");
  expectNoObjectAlive(p);
}

struct ScriptFailure {
  OrvScriptFailure mode;
  const char* answer;  // the start of what the client says
};

// For an object that cannot be marshalled, the registration's own failure reaches the client.
const ScriptFailure kScriptFailures[] = {
    {ORV_SCRIPT_FAIL_INIT, kOutOfMemory},
    {ORV_SCRIPT_FAIL_AUTOMATION, kOutOfMemory},
    {ORV_SCRIPT_AUTOMATION_S_FALSE, kOutOfMemory},
    {ORV_SCRIPT_REFUSE_MARSHAL, "create failed 0x8"},
};

void failingScriptsCycle(int cycle, Problems& p) {
  const ScriptFailure& failure = kScriptFailures[cycle % 4];
  orvHost_setScriptFailure(failure.mode);
  ServedModule module;
  if (module.load(p)) {
    module.init(p);
    const auto client = startClient(kCreate, p);
    const std::deque<std::string> lines = finishClient(client.get(), 1, failure.answer, p);
    if (failure.mode == ORV_SCRIPT_REFUSE_MARSHAL && !lines.empty()) {
      p.check(lines.front() != kOutOfMemory,
              "a failed registration reached the client as " + std::string(kOutOfMemory));
    }
    module.quit(p);
    module.unload(p);
  }
  // The host keeps the object of a result of 1 until its automation side stops.
  orvHost_stopAutomation();
  orvHost_setScriptFailure(ORV_SCRIPT_OK);
  p.check(orvHost_startAutomation(/*grantAutomatically=*/1) == 0, "the host's automation restart");
  expectNoObjectAlive(p);
}

struct Scenario {
  const char* name;
  void (*cycle)(int, Problems&);
  bool grantAutomatically;
};

const Scenario kScenarios[] = {
    {"serve", serveCycle, true},
    {"five-clients", fiveClientsCycle, true},
    {"killed-client", killedClientCycle, false},
    {"quit-while-waiting", quitWhileWaitingCycle, false},
    {"failing-scripts", failingScriptsCycle, true},
};

const Scenario* findScenario(const std::string& name) {
  for (const Scenario& s : kScenarios) {
    if (name == s.name) return &s;
  }
  return nullptr;
}

// `figures` times `count`, for the allowance of `count` server starts.
ProcessFigures times(const ProcessFigures& figures, int count) {
  ProcessFigures scaled;
  for (int i = 0; i < figures.handleTypes; ++i) {
    scaled.addHandles(figures.byType[i].type, figures.byType[i].count * count);
  }
  scaled.handles = figures.handles * count;
  scaled.threads = figures.threads * count;
  scaled.heapBytes = figures.heapBytes * count;
  scaled.privateBytes = figures.privateBytes * count;
  return scaled;
}

}  // namespace

bool isHostScenario(const std::string& name) {
  return findScenario(name) != nullptr;
}

int runHostRound(const std::string& name, int count) {
  const Scenario* scenario = findScenario(name);
  // Three apartments measure the platform's own share; each cycle starts one server.
  const int most = kMostServedApartments - 3 - kServeWarmUpCycles;
  if (scenario == nullptr || count < 1 || count > most) {
    std::fprintf(stderr, "host round: unknown scenario or a count outside 1..%d\n", most);
    return 2;
  }
  // A host's own thread keeps COM initialised, as a real host's does.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  orvHost_setScriptFailure(ORV_SCRIPT_OK);
  Problems p;
  p.check(orvHost_startAutomation(scenario->grantAutomatically ? 1 : 0) == 0,
          "the host's automation side did not start");
  const ProcessFigures perServer = servedApartmentAllowance();
  say("the platform's own per server start: " + describeChange(ProcessFigures{}, perServer));

  // The host's log of what it saw grows with every creation; it is the host's, not the module's.
  for (int i = 0; i < kServeWarmUpCycles && !p.any(); ++i) {
    p.setCycle("warm-up cycle " + std::to_string(i));
    orvHost_clearAutomationLog();
    scenario->cycle(i, p);
  }
  const ProcessFigures before = measureSettled(kPoolWorkerQuietMs, 4 * kPoolWorkerQuietMs);
  const DWORD start = GetTickCount();
  int done = 0;
  for (; done < count && !p.any(); ++done) {
    p.setCycle("cycle " + std::to_string(done));
    orvHost_clearAutomationLog();
    scenario->cycle(done, p);
  }
  const DWORD spent = GetTickCount() - start;
  const ProcessFigures after = measureWithThreadsAtMost(before.threads, 2 * kPoolWorkerQuietMs);

  say(std::string(scenario->name) + ": " + std::to_string(done) + " cycles in " +
      std::to_string(spent) + " ms (" + figureSources() + ")");
  say("  after the warm-up: " + describe(before));
  say("  at the end:        " + describe(after));
  say("  change: " + describeChange(before, after));
  if (!p.any()) {
    p.setCycle(std::to_string(done) + " cycles");
    for (const std::string& exceeded :
         exceededLimits(before, after, kCycleLimits, times(perServer, done))) {
      p.check(false, exceeded);
    }
  }
  orvHost_stopAutomation();
  if (SUCCEEDED(com)) CoUninitialize();
  for (const std::string& problem : p.list()) say("problem: " + problem);
  return p.any() ? 1 : 0;
}

}  // namespace cycles
