// Fuzz target `plotstream`: plotview's simulator of the pen plotter on arbitrary bytes, command
// by command as plotview reads a file, and whole as simulate() reads it in memory.
//
// A stream is either simulated to its end or rejected at a byte offset within it, with a
// message; what was simulated holds together (no more segments than commands, no segment of no
// length), both ways of reading agree, and the stream cut at half its length is read the same
// way up to the cut. Time grows with the stream's length only; memory, command by command,
// stays fixed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "byte_reader.h"
#include "fuzz_check.h"
#include "plotter_stream.h"

using fuzzcheck::require;

namespace {

bool sameSegment(const plotview::Segment& a, const plotview::Segment& b) {
  return a.pen == b.pen && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plotview::Simulation sim;
  plotview::StreamError error;
  const bool ok = plotview::simulate(data, size, sim, error);
  if (!ok) {
    require(error.offset < size, "stream of %zu bytes rejected at offset %llu", size,
            static_cast<unsigned long long>(error.offset));
    require(!error.message.empty(), "stream rejected at offset %llu without a message",
            static_cast<unsigned long long>(error.offset));
  }
  require(sim.segments.size() == sim.segmentCount && sim.segments.size() <= sim.commands &&
              sim.commands <= size,
          "%zu segments (%zu counted) from %zu commands in %zu bytes", sim.segments.size(),
          sim.segmentCount, sim.commands, size);
  for (const plotview::Segment& s : sim.segments) {
    require(s.x0 != s.x1 || s.y0 != s.y1, "a segment of no length at %lld,%lld",
            static_cast<long long>(s.x0), static_cast<long long>(s.y0));
  }

  // Command by command, as plotview reads a file: the same segments and the same end.
  viewers::ByteReader in(data, size);
  plotview::PlotterSimulator simulator;
  plotview::StreamError stepError;
  std::size_t segments = 0;
  plotview::PlotterSimulator::Step step;
  while ((step = simulator.step(in, stepError)) == plotview::PlotterSimulator::Step::COMMAND) {
    if (!simulator.drew()) continue;
    require(
        segments < sim.segments.size() && sameSegment(simulator.drawn(), sim.segments[segments]),
        "segment %zu read command by command differs", segments);
    ++segments;
  }
  require(segments == sim.segments.size(), "%zu segments command by command, %zu in memory",
          segments, sim.segments.size());
  require((step == plotview::PlotterSimulator::Step::END) == ok &&
              (ok || stepError.offset == error.offset),
          "command by command the stream %s at %llu, in memory %s at %llu",
          step == plotview::PlotterSimulator::Step::END ? "ends" : "fails",
          static_cast<unsigned long long>(stepError.offset), ok ? "ends" : "fails",
          static_cast<unsigned long long>(error.offset));
  plotview::StreamError endError;
  if (!plotview::checkStreamEnd(simulator.state(), size, endError)) {
    require(!endError.message.empty() && endError.offset <= size,
            "the stream's end refused at %llu without a message",
            static_cast<unsigned long long>(endError.offset));
  }

  // The stream cut at half its length is read the same way up to the cut: its segments are the
  // first of the whole stream's, and a good stream's prefix fails only by being cut short.
  const std::size_t cut = size / 2;
  plotview::Simulation prefixSim;
  plotview::StreamError prefixError;
  const bool prefixOk = plotview::simulate(data, cut, prefixSim, prefixError);
  require(prefixSim.segments.size() <= sim.segments.size(),
          "the first %zu bytes draw %zu segments, all %zu bytes %zu", cut,
          prefixSim.segments.size(), size, sim.segments.size());
  for (std::size_t i = 0; i < prefixSim.segments.size(); ++i) {
    require(sameSegment(prefixSim.segments[i], sim.segments[i]),
            "segment %zu differs between the first %zu bytes and the whole stream", i, cut);
  }
  if (ok && !prefixOk) {
    require(prefixError.message.find("the stream ends inside") != std::string::npos,
            "a good stream's first %zu bytes rejected at %llu: %s", cut,
            static_cast<unsigned long long>(prefixError.offset), prefixError.message.c_str());
  }
  return 0;
}
