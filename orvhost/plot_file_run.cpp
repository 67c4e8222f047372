#include "plot_file_run.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "crash_report.h"
#include "display_text.h"
#include "drawing_options.h"
#include "heap_check.h"
#include "input_kind.h"
#include "orvanta_control.h"
#include "output_file.h"
#include "plot_calls.h"
#include "plot_session.h"
#include "progress_meter.h"
#include "run_outputs.h"
#include "utf8_paths.h"

namespace orvhost {

namespace {

// The trace is saved to its file once it holds this much.
constexpr std::size_t kSaveTraceEvery = 1u << 20;

void say(const std::string& message) {
  std::fprintf(stderr, "orvhost: %s\n", message.c_str());
}

int fail(const std::string& message) {
  say(message);
  return 1;
}

// The plot output goes to its file as the driver sends it, gathered into blocks of this size
// (a driver sends a few bytes a call).
constexpr std::size_t kOutputBlock = 64 * 1024;

struct OutputSaver {
  OutputFile* file;
  bool failed = false;
  std::string error;
  std::string pending;  // bytes not yet written

  void flush() {
    if (!failed && !pending.empty() && !file->write(pending.data(), pending.size(), error)) {
      failed = true;
    }
    pending.clear();
  }
};

void ORV_CDECL saveOutput(const std::uint8_t* bytes, std::uint32_t size, void* context) {
  auto* saver = static_cast<OutputSaver*>(context);
  saver->pending.append(reinterpret_cast<const char*>(bytes), size);
  if (saver->pending.size() >= kOutputBlock) saver->flush();
}

// Saves the trace collected since the last save and empties the host's copy.
bool saveTrace(OutputFile& trace, std::string& error) {
  const std::string_view text = orvHost_trace();
  // The host's copy is cleared only after the write succeeded, so a failed save discards no text.
  if (!trace.write(text.data(), text.size(), error)) return false;
  orvHost_clearTrace();
  return true;
}

// A file name in a journal comment, on one line.
std::string commentText(const std::string& text) {
  // A line break in the name would end the comment and leave the rest as a journal line of its
  // own. The unsigned cast keeps UTF-8 bytes above 127 from counting as negative.
  std::string out = text;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < ' ') c = '?';
  }
  return out;
}

}  // namespace

int runPlotFile(const std::string& module, std::uint32_t hostVersion,
                const PlotFileRequest& request, const std::string& outPath,
                const std::string& tracePath) {
  const std::string input = escapeForDisplay(request.input);
  PlotDriver driver;
  std::string error;
  std::string settingsText;
  setCrashContext("loading and installing " + escapeForDisplay(module));
  bool ok = openPlotDriver(module, hostVersion, driver, error) &&
            LivePlotCalls::driverCanDraw(error) &&
            applyPlotSettings(request.settings, settingsText, error);
  PlotFileSession session(request);
  // A driver without a pen position prints pens by the bits of their numbers (rasterjet).
  if (ok && orvHost_plotStat()->driverEntries.moveTo == nullptr) {
    session.setPaperPenNote(PaperPenNote::THIS_DRIVER);
  }
  setCrashContext("measuring " + input);
  ok = ok && session.prepare(error);
  OutputFile out;
  OutputFile trace;
  const bool tracing = !tracePath.empty();
  ok = ok && out.open(outPath, error) && (!tracing || trace.open(tracePath, error));
  if (ok) {
    OutputSaver saver{&out, false, {}, {}};
    saver.pending.reserve(2 * kOutputBlock);
    orvHost_setOutputSink(&saveOutput, &saver);
    LivePlotCalls calls(input);
    setCrashContext("playing " + input);
    ok = session.play(
        calls,
        [&](std::string& e) {
          saver.flush();
          if (saver.failed) {
            e = saver.error;
            return false;
          }
          return !tracing || std::strlen(orvHost_trace()) < kSaveTraceEvery || saveTrace(trace, e);
        },
        error);
    orvHost_setOutputSink(nullptr, nullptr);
    saver.flush();
    if (ok && saver.failed) {
      error = saver.error;
      ok = false;
    }
    ok = ok && (!tracing || saveTrace(trace, error));
  }
  if (!error.empty()) say(error);
  // As for a journal, the verdict waits for the unload: the heap's findings and the blocks the
  // module left live fail the run too.
  setCrashContext("unloading " + escapeForDisplay(module));
  if (!driver.module.unload()) {
    say("unloading " + escapeForDisplay(module) + " failed");
    ok = false;
  }
  for (const std::string& failure : heapFailures()) {
    say(escapeForDisplay(failure));
    ok = false;
  }
  if (ok && !(out.commit(error) && (!tracing || trace.commit(error)))) {
    say(error);
    ok = false;
  }
  if (ok || session.nothingDrawn()) say(session.summaryLine());
  return ok ? 0 : 1;
}

const std::string& importUsageText() {
  static const std::string text =
      std::string("usage: orvhost import DRAWING -o JOURNAL\n                      ") +
      drawingOptionsUsage() + "\n";
  return text;
}

int runImport(const std::vector<std::string>& args, int (*usage)(const std::string& problem)) {
  PlotFileRequest request;
  std::string outPath;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(importUsageText().c_str(), stdout);
      return 0;
    }
    std::string problem;
    const OptionRead read = readDrawingOption(args, i, request, problem);
    if (read == OptionRead::BAD) return usage(problem);
    if (read == OptionRead::TAKEN) continue;
    if (a == "-o") {
      if (i + 1 >= args.size()) return usage(a + " needs a value");
      outPath = args[++i];
    } else if (!a.empty() && a[0] == '-') {
      return usage("unknown option: " + a);
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 1) return usage("import needs one DRAWING");
  if (outPath.empty()) return usage("import needs -o JOURNAL");
  request.input = positional[0];
  request.progress = stderrIsTerminal();
  const std::string input = escapeForDisplay(request.input);
  if (sameFile(outPath, request.input)) return usage("-o names the drawing itself: " + outPath);

  std::error_code noError;
  const std::filesystem::path inputFile = pathFromUtf8(request.input);
  std::ifstream in(inputFile, std::ios::binary);
  if (!in || std::filesystem::is_directory(inputFile, noError)) {
    return fail("cannot read " + input);
  }
  if (inputKind(in, &request.firstWord, &request.firstWordLine) == InputKind::JOURNAL) {
    return fail(input + " is a journal, not a plot file: play it with orvhost plot");
  }
  in.close();

  orvHost_reset();
  std::string error;
  std::string settingsText;
  PlotFileSession session(request);
  session.setPaperPenNote(PaperPenNote::RASTERJET);
  OutputFile out;
  setCrashContext("measuring " + input);
  bool ok = applyPlotSettings(request.settings, settingsText, error) && session.prepare(error) &&
            out.open(outPath, error);
  if (ok) {
    std::ostream& journal = out.stream();
    journal << "# orvhost import " << commentText(request.input)
            << drawingOptionsText(request, commentText)
            << "\n# play it through either driver: orvhost plot MODULE JOURNAL -o OUT\n"
            << settingsText;
    JournalPlotCalls calls(journal);
    setCrashContext("importing " + input);
    ok = session.play(
             calls,
             [&](std::string& e) {
               if (journal) return true;
               e = "cannot write " + escapeForDisplay(outPath);
               return false;
             },
             error) &&
         out.write(nullptr, 0, error) && out.commit(error);
  }
  if (!error.empty()) say(error);
  if (ok || session.nothingDrawn()) say(session.summaryLine());
  return ok ? 0 : 1;
}

}  // namespace orvhost
