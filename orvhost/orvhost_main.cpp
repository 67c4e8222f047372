// orvhost: the stand-in host program.
//
//   orvhost plot MODULE INPUT -o OUT [--trace TRACE] [--host-version N] [--fill BYTE]
//                [--stack-skew N] [--with SETTINGS] [--fit] [--pens number|colour] [--reorder]
//   orvhost import DRAWING -o JOURNAL [--with SETTINGS] [--fit] [--pens number|colour]
//                [--reorder]
//   orvhost serve MODULE [--grant auto|never]
//                 [--fail-script init|automation|automation-s-false|marshal]
//   orvhost help [plot|import|serve|journal] | orvhost --help
//
// Loads MODULE, runs the version handshake with N (default 0x550), installs the driver, plays
// JOURNAL and writes every plot-output byte to OUT (and the trace of the module's host calls to
// TRACE). Exits 0 when the journal ran to its end with every expectation met (OUT and TRACE are
// then written, whole), 1 when the run failed (the message names the journal line; no OUT or
// TRACE is written and older ones stay as they were), 2 on a usage error. Paths may hold any
// characters: under Win32 the arguments come in as wide strings and reach the file system so.
// The host's heap fills new blocks with BYTE (default 0xA5) and guards them; a guard
// overwritten, a free of an unknown or freed block, or a block still live after the module is
// unloaded fails the run, with the block's size and the call that obtained it. With
// --stack-skew every call into the module is made with the stack N bytes (0, 4, 8 or 12) below a
// 16-byte boundary.
// `help journal` prints the journal language; every help exits 0. INPUT is a journal or a plot
// file, told apart by what it holds (input_kind.h); plot files and import: plot_file_run.h.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "crash_report.h"
#include "display_text.h"
#include "drawing_options.h"
#include "heap_check.h"
#include "input_kind.h"
#include "journal.h"
#include "journal_language.h"
#include "orvanta_control.h"
#include "plot_file_run.h"
#include "plot_session.h"
#include "progress_meter.h"
#include "run_outputs.h"
#include "serve_session.h"
#include "stack_skew.h"
#include "token_message.h"
#include "utf8_paths.h"

namespace {

// The plot and import lines of the usage.
const std::string& plotUsage() {
  static const std::string text =
      std::string(
          "usage: orvhost plot MODULE INPUT -o OUT [--trace TRACE] [--host-version N]\n"
          "                    [--fill BYTE] [--stack-skew 0|4|8|12]\n                    ") +
      orvhost::drawingOptionsUsage() + "\n       " +
      (orvhost::importUsageText().c_str() + std::strlen("usage: "));
  return text;
}
constexpr char kHelpUsage[] = "       orvhost help [plot|import|serve|journal]\n";

void printUsage(std::FILE* to) {
  std::fputs(plotUsage().c_str(), to);
  // The serve lines without their "usage: ".
  std::fprintf(to, "       %s", orvhost::serveUsageText() + std::strlen("usage: "));
  std::fputs(kHelpUsage, to);
}

int usage(const std::string& problem) {
  if (!problem.empty()) {
    std::fprintf(stderr, "orvhost: %s\n", orvhost::escapeForDisplay(problem).c_str());
  }
  printUsage(stderr);
  return 2;
}

void fail(const std::string& message) {
  std::fprintf(stderr, "orvhost: %s\n", message.c_str());
}

int runPlot(const std::vector<std::string>& args) {
  std::string outPath;
  std::string tracePath;
  std::uint32_t version = orvhost::kDefaultHostVersion;
  std::int64_t fill = -1;  // -1: the heap's own
  std::int64_t skew = orvhost::kCompilerAlignedCalls;
  orvhost::PlotFileRequest drawing;  // when INPUT is a plot file
  bool drawingOptions = false;       // any of them given
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--help" || a == "-h") {
      std::fputs(plotUsage().c_str(), stdout);
      return 0;
    }
    std::string problem;
    const orvhost::OptionRead read = orvhost::readDrawingOption(args, i, drawing, problem);
    if (read == orvhost::OptionRead::BAD) return usage(problem);
    if (read == orvhost::OptionRead::TAKEN) {
      drawingOptions = true;
      continue;
    }
    if (a == "-o" || a == "--trace" || a == "--host-version" || a == "--fill" ||
        a == "--stack-skew") {
      if (!hasValue) return usage(a + " needs a value");
      const std::string& value = args[++i];
      if (a == "-o") outPath = value;
      if (a == "--trace") tracePath = value;
      if (a == "--host-version") {
        const textnum::Fault fault = textnum::parseInteger(value, version);
        if (fault != textnum::Fault::none) {
          return usage("--host-version: " + textnum::tokenMessage(fault, value));
        }
      }
      if (a == "--fill") {
        const textnum::Fault fault = textnum::parseInteger(value, 0, 0xFF, fill);
        if (fault != textnum::Fault::none) {
          return usage("--fill: " + textnum::tokenMessage(fault, value) + " (0 to 255)");
        }
      }
      if (a == "--stack-skew" &&
          (textnum::parseInteger(value, 0, 12, skew) != textnum::Fault::none ||
           !orvhost::isStackSkew(static_cast<std::int32_t>(skew)))) {
        return usage("--stack-skew: " + textnum::tokenMessage("not 0, 4, 8 or 12", value));
      }
    } else if (!a.empty() && a[0] == '-') {
      return usage("unknown option: " + a);
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return usage("plot needs MODULE and INPUT");
  if (outPath.empty()) return usage("plot needs -o OUT");
  const std::string& module = positional[0];
  const std::string& journal = positional[1];
  // No output may overwrite an input, nor the other output.
  struct Clash {
    const std::string& output;
    const std::string& other;
    const char* what;
  };
  const Clash clashes[] = {
      {outPath, journal, "-o names the journal itself"},
      {outPath, module, "-o names the module itself"},
      {tracePath, journal, "--trace names the journal itself"},
      {tracePath, module, "--trace names the module itself"},
      {tracePath, outPath, "--trace and -o name the same file"},
  };
  for (const Clash& c : clashes) {
    if (!c.output.empty() && orvhost::sameFile(c.output, c.other)) {
      return usage(std::string(c.what) + ": " + c.output);
    }
  }

  std::error_code noError;
  const std::filesystem::path journalFile = orvhost::pathFromUtf8(journal);
  std::ifstream in(journalFile, std::ios::binary);
  if (!in || std::filesystem::is_directory(journalFile, noError)) {
    fail("cannot read " + orvhost::escapeForDisplay(journal));
    return 1;
  }
  const bool plotFile = orvhost::inputKind(in, &drawing.firstWord, &drawing.firstWordLine) ==
                        orvhost::InputKind::PLOT_FILE;
  if (!plotFile && drawingOptions) {
    return usage(
        "--with, --fit and the other drawing options are for drawings, and INPUT is a journal");
  }
  in.clear();
  in.seekg(0);
  orvHost_setTracing(tracePath.empty() ? 0 : 1);
  if (fill >= 0) orvHost_setFillByte(static_cast<std::int32_t>(fill));
  orvhost::setStackSkew(static_cast<std::int32_t>(skew));
  if (plotFile) {
    in.close();
    drawing.input = journal;
    drawing.progress = orvhost::stderrIsTerminal();
    return orvhost::runPlotFile(module, version, drawing, outPath, tracePath);
  }

  orvhost::PlotDriver driver;
  std::string error;
  orvhost::setCrashContext("loading and installing " + orvhost::escapeForDisplay(module));
  bool ok = orvhost::openPlotDriver(module, version, driver, error);
  if (ok) {
    orvhost::JournalPlayer player(journal);
    const std::string name = orvhost::escapeForDisplay(journal);
    player.setLineObserver([&name](int line, const std::string& text) {
      orvhost::setCrashContext("playing " + name + ":" + std::to_string(line) + ": " +
                               orvhost::escapeForDisplay(text));
    });
    ok = player.play(in, error);
  }
  if (!error.empty()) fail(orvhost::escapeForDisplay(error));
  // The verdict waits for the unload: the heap's findings and the blocks the module left live
  // fail the run too. The output and the trace are the host library's, and outlive the module.
  orvhost::setCrashContext("unloading " + orvhost::escapeForDisplay(module));
  if (!driver.module.unload()) {
    fail("unloading " + orvhost::escapeForDisplay(module) + " failed");
    ok = false;
  }
  for (const std::string& failure : orvhost::heapFailures()) {
    fail(orvhost::escapeForDisplay(failure));
    ok = false;
  }
  if (ok) {
    std::uint32_t size = 0;
    const std::uint8_t* bytes = orvHost_output(&size);
    const std::string trace = orvHost_trace();
    std::vector<orvhost::RunOutput> outputs = {{outPath, bytes, size}};
    if (!tracePath.empty()) outputs.push_back({tracePath, trace.data(), trace.size()});
    std::string problem;
    if (!orvhost::writeRunOutputs(outputs, problem)) {
      fail(problem);
      ok = false;
    }
  }
  return ok ? 0 : 1;
}

int runHelp(const std::vector<std::string>& args) {
  if (args.empty()) {
    printUsage(stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "plot") {
    std::fputs(plotUsage().c_str(), stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "import") {
    std::fputs(orvhost::importUsageText().c_str(), stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "serve") {
    std::fputs(orvhost::serveUsageText(), stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "journal") {
    std::fputs(orvhost::journalLanguageHelp().c_str(), stdout);
    return 0;
  }
  return usage("help takes one topic: plot, import, serve or journal, not: " + args[0]);
}

int orvhostMain(const std::vector<std::string>& args) {
  orvhost::installCrashReport();
  if (args.empty()) return usage("");
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h") return runHelp({});
  if (command == "help") return runHelp(rest);
  if (command == "plot") return runPlot(rest);
  if (command == "import") return orvhost::runImport(rest, usage);
  if (command == "serve") return orvhost::runServe(rest);
  return usage("unknown command: " + command);
}

}  // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
  return orvhostMain(orvhost::utf8Arguments(argc, argv));
}
#else
int main(int argc, char** argv) {
  return orvhostMain(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
