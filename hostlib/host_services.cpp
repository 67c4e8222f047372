// The stand-in implementations of the host library's services and of its control interface.
#include "host_services.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "host_state.h"
#include "number_text.h"
#include "orvanta_control.h"

namespace orvhost {

// The record is built on the first call, whichever file makes it, so the initialiser of plotStatP
// below can use it during static initialisation without depending on the order in which files are
// initialised.
HostState& hostState() {
  static HostState state;
  return state;
}

void HostState::traceLine(const std::string& line) {
  if (!tracing) return;
  trace += line;
  trace += '\n';
}

}  // namespace orvhost

using orvhost::hostState;

// Points into the static record itself. orvHost_reset assigns a fresh PlotStat in place, so this
// address holds across resets.
PlotStat* plotStatP = &hostState().plotStat;

namespace {
// The state, for the calls of every few bytes (set as the library loads, as plotStatP is).
orvhost::HostState& gHost = hostState();
}  // namespace

std::int32_t ORV_CDECL orvPlot_writeCommand(const void* bytes, std::int32_t count) {
  auto& host = gHost;
  if (count <= 0 || bytes == nullptr) {
    host.traceLine("write");
    return 0;
  }
  const auto* data = static_cast<const std::uint8_t*>(bytes);
  if (host.outputSink != nullptr) {
    host.outputSink(data, static_cast<std::uint32_t>(count), host.outputContext);
  } else {
    host.output.insert(host.output.end(), data, data + count);
  }
  if (host.tracing) {
    host.traceLine("write " + textnum::hexBytes(data, static_cast<std::size_t>(count)));
  }
  return count;
}

void* ORV_CDECL dlmSystem_orvMalloc(std::uint32_t size) {
  auto& host = hostState();
  bool fail = false;
  // Counts down to a single failure: with 2 pending, the first call leaves 1 and succeeds, the
  // second reaches 0 and fails. The test for > 0 then keeps the counter at 0, so later calls
  // succeed.
  if (host.failAllocIn > 0 && --host.failAllocIn == 0) fail = true;
  void* block = fail ? nullptr : host.heap.allocate(size);
  host.traceLine("malloc " + std::to_string(size) + (block != nullptr ? " ok" : " null"));
  // A failed call leaves the earlier block here. The rasterize trace gives its plane as an offset
  // from this address.
  if (block != nullptr) host.lastBlock = static_cast<const std::uint8_t*>(block);
  return block;
}

void ORV_CDECL dlmSystem_orvFree(void* block) {
  auto& host = hostState();
  // Traced before the release, so null and mistaken frees show up as well.
  host.traceLine("free");
  host.heap.release(block);
}

void ORV_CDECL dlmSystem_displayError(const char* format, ...) {
  auto& host = hostState();
  ++host.errors;
  // Starts zeroed, so a null format gives an empty message; a longer message is cut to 1023
  // characters and its terminator.
  char text[1024] = {};
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
  }
  host.traceLine(std::string("error ") + text);
  std::fprintf(stderr, "orvanta: error: %s\n", text);
}

void ORV_CDECL orvUtil_beep(std::int32_t kind) {
  auto& host = hostState();
  ++host.beeps;
  host.traceLine("beep " + std::to_string(kind));
}

char* ORV_CDECL orvLibrary_strchr(const char* text, std::int32_t ch) {
  return const_cast<char*>(std::strchr(text, ch));
}

void ORV_CDECL orvHost_reset() {
  auto& host = hostState();
  // Assigned in place, because plotStatP and callers of orvHost_plotStat hold the record's
  // address.
  host.plotStat = PlotStat{};
  host.output.clear();
  host.trace.clear();
  host.outputSink = nullptr;
  host.outputContext = nullptr;
  host.failAllocIn = 0;
  host.beeps = 0;
  host.errors = 0;
  host.heap.clearProblems();
  // Until the next successful allocation, a rasterize trace shows a non-null plane as "unknown".
  host.lastBlock = nullptr;
}

PlotStat* ORV_CDECL orvHost_plotStat() {
  return &hostState().plotStat;
}
RasterServices* ORV_CDECL orvHost_rasterServices() {
  return &hostState().rasterServices;
}

// Bytes sent to a sink are not found here. With nothing kept the size is 0 and the pointer may be
// null.
const std::uint8_t* ORV_CDECL orvHost_output(std::uint32_t* size) {
  auto& host = hostState();
  if (size != nullptr) *size = static_cast<std::uint32_t>(host.output.size());
  return host.output.data();
}

void ORV_CDECL orvHost_setOutputSink(OrvHostOutputSink sink, void* context) {
  auto& host = hostState();
  host.outputSink = sink;
  host.outputContext = context;
}

void ORV_CDECL orvHost_clearTrace() {
  hostState().trace.clear();
}

void ORV_CDECL orvHost_setTracing(std::int32_t enabled) {
  hostState().tracing = enabled != 0;
}
const char* ORV_CDECL orvHost_trace() {
  return hostState().trace.c_str();
}
void ORV_CDECL orvHost_failAlloc(std::int32_t callsAhead) {
  hostState().failAllocIn = callsAhead > 0 ? callsAhead : 0;
}
std::int32_t ORV_CDECL orvHost_beepCount() {
  return hostState().beeps;
}
std::int32_t ORV_CDECL orvHost_errorCount() {
  return hostState().errors;
}
std::int32_t ORV_CDECL orvHost_liveBlocks() {
  return hostState().heap.liveCount();
}

void ORV_CDECL orvHost_setFillByte(std::int32_t fill) {
  hostState().heap.setFillByte(static_cast<std::uint8_t>(fill));
}
// A std::string cannot be built from a null pointer, so null becomes the empty label.
void ORV_CDECL orvHost_setCallSite(const char* label) {
  hostState().heap.setCallSite(label != nullptr ? label : "");
}
// Problems accumulate in the heap, so a repeated call lists the earlier ones again until
// orvHost_reset clears them.
const char* ORV_CDECL orvHost_checkHeap() {
  auto& host = hostState();
  host.heap.checkGuards();
  host.heapText.clear();
  for (const orvhost::HeapProblem& problem : host.heap.problems()) {
    host.heapText += orvhost::describe(problem);
    host.heapText += '\n';
  }
  return host.heapText.c_str();
}
const char* ORV_CDECL orvHost_liveBlockList() {
  auto& host = hostState();
  host.heapText.clear();
  for (const orvhost::LiveBlock& block : host.heap.liveBlocks()) {
    host.heapText += orvhost::describe(block);
    host.heapText += '\n';
  }
  return host.heapText.c_str();
}
