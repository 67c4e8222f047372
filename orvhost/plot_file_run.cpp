#include "plot_file_run.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "input_kind.h"
#include "orvanta_control.h"
#include "output_file.h"
#include "plot_calls.h"
#include "plot_session.h"
#include "progress_meter.h"

namespace orvhost {

namespace {

// The trace is saved to its file once it holds this much.
constexpr std::size_t kSaveTraceEvery = 1u << 20;

int fail(const std::string& message) {
  std::fprintf(stderr, "orvhost: %s\n", message.c_str());
  return 1;
}

// The plot output goes straight to its file as the driver sends it.
struct OutputSaver {
  OutputFile* file;
  bool failed = false;
  std::string error;
};

void ORV_CDECL saveOutput(const std::uint8_t* bytes, std::uint32_t size, void* context) {
  auto* saver = static_cast<OutputSaver*>(context);
  if (!saver->failed && !saver->file->write(bytes, size, saver->error)) saver->failed = true;
}

// Saves the trace collected since the last save and empties the host's copy.
bool saveTrace(OutputFile& trace, std::string& error) {
  const std::string_view text = orvHost_trace();
  if (!trace.write(text.data(), text.size(), error)) return false;
  orvHost_clearTrace();
  return true;
}

// A file name in a journal comment, on one line.
std::string commentText(const std::string& text) {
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
  orvHost_setTracing(tracePath.empty() ? 0 : 1);
  PlotDriver driver;
  std::string error;
  std::string settingsText;
  bool ok = openPlotDriver(module, hostVersion, driver, error) &&
            LivePlotCalls::driverCanDraw(error) &&
            applyPlotSettings(request.settings, settingsText, error);
  PlotFileSession session(request);
  ok = ok && session.prepare(error);
  OutputFile out;
  OutputFile trace;
  ok = ok && out.open(outPath, error) && (tracePath.empty() || trace.open(tracePath, error));
  if (ok) {
    OutputSaver saver{&out, false, {}};
    orvHost_setOutputSink(&saveOutput, &saver);
    const bool tracing = !tracePath.empty();
    LivePlotCalls calls;
    ok = session.play(
        calls,
        [&](std::string& e) {
          if (saver.failed) {
            e = saver.error;
            return false;
          }
          return !tracing || std::strlen(orvHost_trace()) < kSaveTraceEvery || saveTrace(trace, e);
        },
        error);
    orvHost_setOutputSink(nullptr, nullptr);
    if (ok && saver.failed) {
      error = saver.error;
      ok = false;
    }
    ok = ok && (!tracing || saveTrace(trace, error)) && out.commit(error) &&
         (!tracing || trace.commit(error));
  }
  if (ok) std::fprintf(stderr, "orvhost: %s\n", session.summaryLine().c_str());
  if (!error.empty()) fail(error);
  if (!driver.module.unload()) {
    fail("unloading " + module + " failed");
    ok = false;
  }
  return ok ? 0 : 1;
}

int runImport(const std::vector<std::string>& args, int (*usage)(const char* problem)) {
  PlotFileRequest request;
  std::string outPath;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-o" || a == "--with") {
      if (i + 1 >= args.size()) return usage((a + " needs a value").c_str());
      (a == "-o" ? outPath : request.settings) = args[++i];
    } else if (a == "--fit") {
      request.fit = true;
    } else if (!a.empty() && a[0] == '-') {
      return usage(("unknown option: " + a).c_str());
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 1) return usage("import needs one DRAWING");
  if (outPath.empty()) return usage("import needs -o JOURNAL");
  request.input = positional[0];
  request.progress = stderrIsTerminal();

  std::error_code noError;
  std::ifstream in(std::filesystem::path(request.input), std::ios::binary);
  if (!in || std::filesystem::is_directory(request.input, noError)) {
    return fail("cannot read " + request.input);
  }
  if (inputKind(in, &request.firstWord) == InputKind::JOURNAL) {
    return fail(request.input + " is a journal, not a plot file: play it with orvhost plot");
  }
  in.close();

  orvHost_reset();
  std::string error;
  std::string settingsText;
  PlotFileSession session(request);
  OutputFile out;
  bool ok = applyPlotSettings(request.settings, settingsText, error) && session.prepare(error) &&
            out.open(outPath, error);
  if (ok) {
    std::ostream& journal = out.stream();
    journal << "# orvhost import " << commentText(request.input) << (request.fit ? " --fit" : "")
            << (request.settings.empty() ? "" : " --with " + commentText(request.settings))
            << "\n# play it through either driver: orvhost plot MODULE JOURNAL -o OUT\n"
            << settingsText;
    JournalPlotCalls calls(journal);
    ok = session.play(
             calls,
             [&](std::string& e) {
               if (journal) return true;
               e = "cannot write " + outPath;
               return false;
             },
             error) &&
         out.write(nullptr, 0, error) && out.commit(error);
  }
  if (ok) std::fprintf(stderr, "orvhost: %s\n", session.summaryLine().c_str());
  if (!error.empty()) fail(error);
  return ok ? 0 : 1;
}

}  // namespace orvhost
