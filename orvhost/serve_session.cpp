/*
 * Runs an automation module under the control of text commands, read line by line from standard
 * input and answered on standard output, with diagnostics on standard error. runServe checks the
 * arguments, loads the module, sets the failure mode and starts the host's automation before the
 * module's init is called. It then splits each line into words and hands them to a session object,
 * which keeps track of whether quit is still owed. The end of input shuts down in order: quit,
 * unload, stop the host. Without Win32 only the usage text and an error remain.
 */
#include "serve_session.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <utility>

#include "display_text.h"

#if defined(_WIN32)
#include <windows.h>

#include "automation_control.h"
#include "host_records.h"
#include "module_loader.h"
#include "utf8_paths.h"
#endif

namespace orvhost {
namespace {

constexpr char kServeUsage[] =
    "usage: orvhost serve MODULE [--grant auto|never] "
    "[--fail-script init|automation|automation-s-false|marshal]\n";

int serveUsage(const std::string& problem) {
  std::fprintf(stderr, "orvhost: %s\n", escapeForDisplay(problem).c_str());
  std::fputs(kServeUsage, stderr);
  return 2;
}

}  // namespace

const char* serveUsageText() {
  return kServeUsage;
}

#if defined(_WIN32)
namespace {

using InitServerFn = bool(ORV_CDECL*)();
using QuitServerFn = std::int32_t(ORV_CDECL*)();

// Leaves `failure` untouched when the word is not known. It accepts none, with which the
// fail-script command switches failures off; the command line option refuses that word.
bool parseFailure(const std::string& word, std::int32_t& failure) {
  struct Mode {
    const char* name;
    std::int32_t failure;
  };
  static const Mode kModes[] = {{"none", ORV_SCRIPT_OK},
                                {"init", ORV_SCRIPT_FAIL_INIT},
                                {"automation", ORV_SCRIPT_FAIL_AUTOMATION},
                                {"automation-s-false", ORV_SCRIPT_AUTOMATION_S_FALSE},
                                {"marshal", ORV_SCRIPT_REFUSE_MARSHAL}};
  for (const Mode& mode : kModes) {
    if (word == mode.name) {
      failure = mode.failure;
      return true;
    }
  }
  return false;
}

void answer(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  // Standard output to a pipe is buffered, so without the flush a program waiting for the answer
  // could wait forever.
  std::fflush(stdout);
}

// The log on one line, its lines separated by "; ".
std::string logOnOneLine() {
  std::string joined;
  std::istringstream lines(automationLogText());
  for (std::string line; std::getline(lines, line);) {
    if (!joined.empty()) joined += "; ";
    joined += line;
  }
  return joined;
}

// Holds the module by reference, so the module must outlive the session. init_ and quit_ point
// into the module's code and may be called only while it is loaded.
class ServeSession {
 public:
  ServeSession(LoadedModule& module, std::string path, InitServerFn init, QuitServerFn quit)
      : module_(module), path_(std::move(path)), init_(init), quit_(quit) {}

  void start() {
    init_();
    // Set whatever init returned: serving_ records that init was called and quit is still due, not
    // that init succeeded.
    serving_ = true;
  }

  // Answers one command line; unknown commands are answered with an error and ignored.
  void run(const std::string& command, const std::string& argument) {
    // Taken afresh for each command, before it is carried out, so the count commands answer with
    // the state at that moment.
    OrvAutomationCounts counts{};
    orvHost_automationCounts(&counts);
    if (command == "grants") return answer("grants " + std::to_string(counts.grants));
    if (command == "requests") return answer("requests " + std::to_string(counts.requests));
    if (command == "objects") return answer("objects " + std::to_string(counts.objectsCreated));
    if (command == "live") return answer("live " + std::to_string(counts.liveObjects));
    if (command == "log") return answer("log " + logOnOneLine());
    if (command == "clear-log") {
      orvHost_clearAutomationLog();
      return answer("cleared");
    }
    if (command == "grant") return answer("grant " + std::to_string(orvHost_grantPending()));
    if (command == "fail-script") {
      std::int32_t failure = 0;
      if (!parseFailure(argument, failure)) {
        return answer("error usage: fail-script none|init|automation|automation-s-false|marshal" +
                      std::string(argument.empty() ? "" : ", not " + escapeForDisplay(argument)));
      }
      orvHost_setScriptFailure(failure);
      return answer("fail-script " + argument);
    }
    if (command == "init" || command == "quit") {
      // After an unload both pointers lead to code that is gone, so the command is refused.
      // serving_ is not looked at: a second init or quit goes through to the module.
      if (!module_.loaded()) return answer("error the module is not loaded");
      if (command == "init") {
        // Only the result's one byte is defined.
        const unsigned result = init_() ? 1u : 0u;
        serving_ = true;
        return answer("init " + std::to_string(result));
      }
      const std::int32_t result = quit_();
      serving_ = false;
      return answer("quit " + std::to_string(result));
    }
    if (command == "unload") {
      unload();
      return answer("unloaded");
    }
    if (command == "mapped") {
      // Whether the module file is still in the process, e.g. held by a thread of its own.
      const bool mapped = GetModuleHandleW(wideFromUtf8(path_).c_str()) != nullptr;
      return answer(std::string("mapped ") + (mapped ? "1" : "0"));
    }
    answer("error unknown command: " + escapeForDisplay(command));
  }

  // At the end of input: quit unless done, then unload unless done.
  void finish() {
    // The loaded check matters when the client sent unload without quit: quit_ would then point at
    // unmapped code.
    if (serving_ && module_.loaded()) quit_();
    serving_ = false;
    unload();
  }

 private:
  void unload() {
    if (module_.loaded() && !module_.unload()) {
      std::fprintf(stderr, "orvhost: unloading the module failed\n");
    }
  }

  LoadedModule& module_;
  std::string path_;
  InitServerFn init_;
  QuitServerFn quit_;
  bool serving_ = false;
};

}  // namespace

int runServe(const std::vector<std::string>& args) {
  // Looked for before anything is parsed, so --help wins even beside a bad option or in the place
  // of a value.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kServeUsage, stdout);
      return 0;
    }
  }
  std::string path;
  bool grantAutomatically = true;
  std::int32_t failure = ORV_SCRIPT_OK;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--grant" || a == "--fail-script") {
      if (i + 1 >= args.size()) return serveUsage(a + " needs a value");
      const std::string& value = args[++i];
      if (a == "--grant") {
        if (value != "auto" && value != "never") return serveUsage("bad --grant: " + value);
        grantAutomatically = value == "auto";
      } else if (!parseFailure(value, failure) || failure == ORV_SCRIPT_OK) {
        // Also reached for none, which parses but is what leaving the option out already means.
        return serveUsage("bad --fail-script: " + value);
      }
    } else if (!a.empty() && a[0] == '-') {
      return serveUsage("unknown option: " + a);
    } else if (path.empty()) {
      path = a;
    } else {
      return serveUsage("serve takes one MODULE");
    }
  }
  if (path.empty()) return serveUsage("serve needs MODULE");

  LoadedModule module;
  std::string reason;
  if (!module.load(path, reason)) {
    std::fprintf(stderr, "orvhost: cannot load module %s: %s\n", escapeForDisplay(path).c_str(),
                 escapeForDisplay(reason).c_str());
    return 1;
  }
  const auto init = reinterpret_cast<InitServerFn>(module.symbol("ovAuto_initServer"));
  const auto quit = reinterpret_cast<QuitServerFn>(module.symbol("ovAuto_quitServer"));
  if (init == nullptr || quit == nullptr) {
    std::fprintf(stderr, "orvhost: %s is not an automation module: it lacks the export %s\n",
                 escapeForDisplay(path).c_str(),
                 init == nullptr ? "ovAuto_initServer" : "ovAuto_quitServer");
    return 1;
  }
  // Set before session.start(), so the module's first init already runs under the chosen failure
  // and grant modes.
  orvHost_setScriptFailure(failure);
  if (orvHost_startAutomation(grantAutomatically ? 1 : 0) != 0) {
    std::fprintf(stderr, "orvhost: cannot create the host events\n");
    return 1;
  }

  ServeSession session(module, path, init, quit);
  session.start();
  // Written once init has returned, so a client can wait for this line before it sends commands.
  answer("serving");
  for (std::string line; std::getline(std::cin, line);) {
    // The split into words would skip the CR of a CRLF line as white space, but the refusal below
    // quotes the whole line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    // A blank line gets no answer, so a client must not wait for one.
    if (words.empty()) continue;
    // fail-script takes one word, every other command none: a command with a word too many is
    // refused, not carried out, and serving goes on.
    const std::size_t wanted = words[0] == "fail-script" ? 2 : 1;
    if (words.size() > wanted) {
      answer("error " + escapeForDisplay(words[0]) + " takes " +
             (wanted == 2 ? "one word" : "no words") + ", not: " + escapeForDisplay(line));
      continue;
    }
    session.run(words[0], words.size() > 1 ? words[1] : std::string());
  }
  // Reached when standard input ends; no command stops the loop.
  session.finish();
  orvHost_stopAutomation();
  return 0;
}

#else

int runServe(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kServeUsage, stdout);
      return 0;
    }
  }
  return serveUsage("serve needs the Windows build: the automation module is a Win32 module");
}

#endif

}  // namespace orvhost
