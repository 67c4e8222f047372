// automation_client: an OLE automation client of the host's automation server, for the demo
// and the tests. It runs its actions in order, one output line each:
//
//   automation_client [--wait MS] ACTION...
//     create          CoCreateInstance for a local server; reads Id and Name of the new object
//                     ("create Id=N Name=TEXT" or "create failed 0xHHHHHHHH")
//     execute TEXT    calls Execute(TEXT) on the object created last
//                     ("execute "TEXT" -> "RESULT"" or "execute failed ...")
//     active          GetActiveObject of the class; reads Id ("active Id=N" or "active failed ...")
//     release         releases every object created so far ("release N")
//     sleep MS        waits MS milliseconds
//     hold-factory    gets the class object (CoGetClassObject) and holds it
//                     ("hold-factory ok" or "hold-factory failed 0xHHHHHHHH")
//     create-loop     creates objects through the held factory, releasing each at once, until a
//                     creation fails: "create-loop started" after the first success, then
//                     "create-loop N created, then failed 0xHHHHHHHH"
//     read-loop MS    reads Id of the object created first, every MS milliseconds, until a read
//                     fails: "read-loop started" after the first success, then
//                     "read-loop N reads, then failed 0xHHHHHHHH"
//
// The two loops end only with a failure (such as the server going away); whoever starts them
// bounds their time.
// --wait MS first waits up to MS milliseconds for the server's class to be reachable (without
// creating anything). Exits 0 when every action succeeded, 1 when one failed, 2 on a usage error.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "automation_client_calls.h"
#include "com_objects.h"
#include "token_message.h"

namespace {

using automation_client::hresultText;
using orv::ComPtr;

constexpr char kUsage[] =
    "usage: automation_client [--wait MS] ACTION...\n"
    "  actions: create | execute TEXT | active | release | sleep MS | hold-factory |\n"
    "           create-loop | read-loop MS\n";

int usage(const std::string& problem) {
  std::fprintf(stderr, "automation_client: %s\n", problem.c_str());
  std::fputs(kUsage, stderr);
  return 2;
}

void say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// 0 to 999,999,999 (short of INFINITE, which Sleep would never end).
textnum::Fault parseMilliseconds(const std::string& text, DWORD& ms) {
  std::int64_t value = 0;
  const textnum::Fault fault = textnum::parseInteger(text, 0, 999999999, value);
  if (fault == textnum::Fault::none) ms = static_cast<DWORD>(value);
  return fault;
}

// "Id=N Name=TEXT", or what failed.
std::string describe(IDispatch* object, bool withName) {
  std::int32_t id = 0;
  HRESULT hr = automation_client::readId(object, id);
  if (FAILED(hr)) return "failed reading Id " + hresultText(hr);
  std::string text = "Id=" + std::to_string(id);
  if (!withName) return text;
  std::string name;
  hr = automation_client::readName(object, name);
  if (FAILED(hr)) return text + " failed reading Name " + hresultText(hr);
  return text + " Name=" + name;
}

struct Action {
  std::string verb;
  std::string argument;
};

// Creates and releases objects through `factory` until a creation fails; false then.
bool createLoop(IClassFactory* factory) {
  if (factory == nullptr) {
    say("create-loop failed: no factory is held");
    return false;
  }
  unsigned created = 0;
  for (;;) {
    ComPtr<IDispatch> object;
    const HRESULT hr = factory->CreateInstance(/*pUnkOuter=*/nullptr, IID_IDispatch, &object);
    if (FAILED(hr)) {
      say("create-loop " + std::to_string(created) + " created, then failed " + hresultText(hr));
      return false;
    }
    if (++created == 1) say("create-loop started");
  }
}

// Reads Id of `object` every `ms` milliseconds until a read fails; false then.
bool readLoop(IDispatch* object, DWORD ms) {
  if (object == nullptr) {
    say("read-loop failed: no object was created");
    return false;
  }
  unsigned reads = 0;
  for (;;) {
    std::int32_t id = 0;
    const HRESULT hr = automation_client::readId(object, id);
    if (FAILED(hr)) {
      say("read-loop " + std::to_string(reads) + " reads, then failed " + hresultText(hr));
      return false;
    }
    if (++reads == 1) say("read-loop started");
    if (ms > 0) Sleep(ms);
  }
}

int runActions(const std::vector<Action>& actions) {
  std::vector<ComPtr<IDispatch>> objects;
  ComPtr<IClassFactory> factory;
  bool ok = true;
  for (const Action& action : actions) {
    if (action.verb == "create") {
      ComPtr<IDispatch> object;
      const HRESULT hr = automation_client::createObject(&object);
      if (FAILED(hr)) {
        say("create failed " + hresultText(hr));
        ok = false;
        continue;
      }
      const std::string text = describe(object.Get(), true);
      ok = ok && text.find("failed") == std::string::npos;
      say("create " + text);
      objects.push_back(std::move(object));
    } else if (action.verb == "execute") {
      if (objects.empty()) {
        say("execute failed: no object was created");
        ok = false;
        continue;
      }
      std::string result;
      const HRESULT hr = automation_client::execute(objects.back().Get(), action.argument, result);
      if (FAILED(hr)) {
        say("execute failed " + hresultText(hr));
        ok = false;
        continue;
      }
      say("execute \"" + action.argument + "\" -> \"" + result + "\"");
    } else if (action.verb == "active") {
      ComPtr<IDispatch> object;
      const HRESULT hr = automation_client::activeObject(&object);
      if (FAILED(hr)) {
        say("active failed " + hresultText(hr));
        ok = false;
        continue;
      }
      const std::string text = describe(object.Get(), false);
      ok = ok && text.find("failed") == std::string::npos;
      say("active " + text);
    } else if (action.verb == "release") {
      say("release " + std::to_string(objects.size()));
      objects.clear();
    } else if (action.verb == "sleep") {
      DWORD ms = 0;
      parseMilliseconds(action.argument, ms);
      Sleep(ms);
    } else if (action.verb == "hold-factory") {
      const HRESULT hr =
          CoGetClassObject(automation_client::kClsidAutomationServer, CLSCTX_LOCAL_SERVER,
                           /*pServerInfo=*/nullptr, IID_IClassFactory, &factory);
      say(FAILED(hr) ? "hold-factory failed " + hresultText(hr) : std::string("hold-factory ok"));
      ok = ok && SUCCEEDED(hr);
    } else if (action.verb == "create-loop") {
      ok = createLoop(factory.Get()) && ok;
    } else if (action.verb == "read-loop") {
      DWORD ms = 0;
      parseMilliseconds(action.argument, ms);
      ok = readLoop(objects.empty() ? nullptr : objects.front().Get(), ms) && ok;
    }
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  DWORD waitMs = 0;
  std::vector<Action> actions;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--wait" || a == "sleep" || a == "read-loop") {
      DWORD ms = 0;
      if (!hasValue) return usage(a + " needs MS");
      const textnum::Fault fault = parseMilliseconds(args[i + 1], ms);
      if (fault != textnum::Fault::none) {
        return usage(a + ": " + textnum::tokenMessage(fault, args[i + 1]));
      }
      if (a == "--wait")
        waitMs = ms;
      else
        actions.push_back({a, args[i + 1]});
      ++i;
    } else if (a == "execute") {
      if (!hasValue) return usage("execute needs TEXT");
      actions.push_back({a, args[++i]});
    } else if (a == "create" || a == "active" || a == "release" || a == "hold-factory" ||
               a == "create-loop") {
      actions.push_back({a, ""});
    } else {
      return usage("unknown action: " + a);
    }
  }
  if (actions.empty()) return usage("no action given");

  if (FAILED(CoInitialize(nullptr))) {
    std::fprintf(stderr, "automation_client: COM cannot be initialised\n");
    return 1;
  }
  int rc = 1;
  const HRESULT reachable = waitMs > 0 ? automation_client::waitForServer(waitMs) : S_OK;
  if (FAILED(reachable)) {
    say("server unreachable " + hresultText(reachable));
  } else {
    rc = runActions(actions);
  }
  CoUninitialize();
  return rc;
}
