/*
 * Passes input bytes to the framer, which is built on the interpreter that draws to the sink, and
 * gathers the results in summary_. The byte count is updated with each feed, but the wrapper
 * counts are copied only in finish.
 */
#include "reader.h"

#include "command_framer.h"
#include "interpreter.h"

namespace hpgl {

Reader::Reader(const Device& device, Sink& sink, ReaderOptions options)
    : options_(std::move(options)),
      interpreter_(std::make_unique<Interpreter>(device, sink, options_, summary_)),
      framer_(std::make_unique<CommandFramer>(*interpreter_)) {}

// Defined here because unique_ptr needs the complete Interpreter and CommandFramer types to delete
// them.
Reader::~Reader() = default;

void Reader::feed(std::span<const std::uint8_t> bytes) {
  if (finished_) return;
  framer_->feed(bytes);
  summary_.bytes = framer_->offset();
}

void Reader::feed(std::string_view bytes) {
  feed(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     bytes.size()));
}

const Summary& Reader::finish() {
  if (finished_) return summary_;
  finished_ = true;
  // The framer ends first, while the interpreter can still take what it hands over from a cut-off
  // input.
  framer_->finish();
  interpreter_->finish();
  const CommandFramer::Wrappers& w = framer_->wrappers();
  summary_.bytes = framer_->offset();
  summary_.pjlLines = w.pjlLines;
  summary_.pclEscapes = w.pclEscapes;
  summary_.pclBytes = w.pclTextBytes + w.pclDataBytes;
  summary_.deviceControls = w.deviceControls;
  summary_.otherLanguageBytes = w.otherLanguageBytes;
  summary_.nulBytes = w.nulBytes;
  return summary_;
}

std::uint64_t Reader::bytesRead() const {
  return framer_->offset();
}

std::size_t Reader::retainedBytes() const {
  return framer_->retainedBytes() + interpreter_->retainedBytes();
}

}  // namespace hpgl
