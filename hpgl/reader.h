// The HP-GL and HP-GL/2 reader: plot file bytes in, the drawing out to a Sink.
//
//   hpgl::Reader reader(device, sink);
//   while (... a piece of the file ...) reader.feed(piece);
//   const hpgl::Summary& summary = reader.finish();
//   if (!summary.heldHpgl()) ... not a plot file ...
//
// The reader streams: it keeps a small, bounded state between pieces (retainedBytes), however
// long the input, and every input byte costs a bounded amount of work (arcs, fills, line types
// and labels are limited). Nothing in the input makes it fail: what cannot be played is
// skipped, counted in the Summary and, where the input is wrong, reported through
// Sink::warning with its byte offset. One Reader reads one input; it is not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "drawing_names.h"
#include "summary.h"

namespace hpgl {

using LabelRenderer =
    std::function<LabelStrokes(const LabelState&, std::string_view, LabelCursor&)>;

struct ReaderOptions {
  // Draws the labels: the stroke-font renderer unless a test puts another in.
  LabelRenderer labelRenderer = renderLabel;
  // Warnings sent to the sink at most (all are counted).
  std::size_t maxWarnings = 100;
};

class Interpreter;
class CommandFramer;

class Reader {
 public:
  // `device` is copied; `sink` must outlive the reader.
  Reader(const Device& device, Sink& sink, ReaderOptions options = {});
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Reads the next piece of the input (any size, split anywhere).
  void feed(std::span<const std::uint8_t> bytes);
  void feed(std::string_view bytes);

  // Ends the input: finishes what was cut short, ends the drawing (Sink::end) and returns the
  // summary. Further calls of feed or finish do nothing.
  const Summary& finish();

  // The summary so far (complete after finish).
  const Summary& summary() const { return summary_; }
  // Input bytes read so far.
  std::uint64_t bytesRead() const;
  // The memory the reader holds between calls, in bytes: its buffers' capacities. Bounded by
  // a constant, whatever the input.
  std::size_t retainedBytes() const;

 private:
  ReaderOptions options_;
  Summary summary_;
  std::unique_ptr<Interpreter> interpreter_;
  std::unique_ptr<CommandFramer> framer_;
  bool finished_ = false;
};

}  // namespace hpgl
