// orvhost: the stand-in host program.
//
//   orvhost plot MODULE JOURNAL -o OUT [--trace TRACE] [--host-version N]
//   orvhost serve MODULE [--grant auto|never]
//                 [--fail-script init|automation|automation-s-false|marshal]
//   orvhost help journal
//
// Loads MODULE, runs the version handshake with N (default 0x550), installs the driver, plays
// JOURNAL and writes every plot-output byte to OUT (and the trace of the module's host calls to
// TRACE). Exits 0 when the journal ran to its end with every expectation met, 1 when the run
// failed (the message names the journal line), 2 on a usage error. `help journal` prints the
// journal language and exits 0.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "journal.h"
#include "journal_language.h"
#include "orvanta_control.h"
#include "plot_session.h"
#include "serve_session.h"
#include "token_message.h"

namespace {

constexpr char kUsage[] =
    "usage: orvhost plot MODULE JOURNAL -o OUT [--trace TRACE] [--host-version N]\n"
    "       orvhost serve MODULE [--grant auto|never] [--fail-script "
    "init|automation|automation-s-false|marshal]\n"
    "       orvhost help journal\n";

int usage(const char* problem) {
  if (problem != nullptr) std::fprintf(stderr, "orvhost: %s\n", problem);
  std::fputs(kUsage, stderr);
  return 2;
}

bool writeFile(const std::string& path, const void* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

int runPlot(const std::vector<std::string>& args) {
  std::string module;
  std::string journal;
  std::string outPath;
  std::string tracePath;
  std::uint32_t version = orvhost::kDefaultHostVersion;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "-o" || a == "--trace" || a == "--host-version") {
      if (!hasValue) return usage((a + " needs a value").c_str());
      const std::string& value = args[++i];
      if (a == "-o") outPath = value;
      if (a == "--trace") tracePath = value;
      if (a == "--host-version") {
        const textnum::Fault fault = textnum::parseInteger(value, version);
        if (fault != textnum::Fault::none) {
          return usage(("--host-version: " + textnum::tokenMessage(fault, value)).c_str());
        }
      }
    } else if (!a.empty() && a[0] == '-') {
      return usage(("unknown option: " + a).c_str());
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return usage("plot needs MODULE and JOURNAL");
  if (outPath.empty()) return usage("plot needs -o OUT");
  module = positional[0];
  journal = positional[1];

  std::error_code noError;
  std::ifstream in(journal, std::ios::binary);
  if (!in || std::filesystem::is_directory(journal, noError)) {
    std::fprintf(stderr, "orvhost: cannot read journal %s\n", journal.c_str());
    return 1;
  }
  orvHost_setTracing(tracePath.empty() ? 0 : 1);

  orvhost::PlotDriver driver;
  std::string error;
  bool ok = orvhost::openPlotDriver(module, version, driver, error);
  if (ok) {
    orvhost::JournalPlayer player(journal);
    ok = player.play(in, error);
  }
  if (driver.module.loaded()) {
    std::uint32_t size = 0;
    const std::uint8_t* bytes = orvHost_output(&size);
    if (!writeFile(outPath, bytes, size)) {
      std::fprintf(stderr, "orvhost: cannot write %s\n", outPath.c_str());
      ok = false;
    }
    if (!tracePath.empty()) {
      const std::string trace = orvHost_trace();
      if (!writeFile(tracePath, trace.data(), trace.size())) {
        std::fprintf(stderr, "orvhost: cannot write %s\n", tracePath.c_str());
        ok = false;
      }
    }
  }
  if (!error.empty()) std::fprintf(stderr, "orvhost: %s\n", error.c_str());
  if (!driver.module.unload()) {
    std::fprintf(stderr, "orvhost: unloading %s failed\n", module.c_str());
    ok = false;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage(nullptr);
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "plot") return runPlot(args);
  if (command == "serve") return orvhost::runServe(args);
  if (command == "help") {
    if (args.size() != 1 || args[0] != "journal") return usage("help takes one topic: journal");
    std::fputs(orvhost::journalLanguageHelp().c_str(), stdout);
    return 0;
  }
  return usage(("unknown command: " + command).c_str());
}
