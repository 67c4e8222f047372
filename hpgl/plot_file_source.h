// The HP-GL reader as a drawing::Source, for a session that reads drawings of any format: the
// reader with its summary told in the words of the summary line.
#pragma once

#include <memory>

#include "reader.h"
#include "source.h"

namespace hpgl {

class PlotFileSource : public drawing::Source {
 public:
  // As Reader: `device` is copied; `sink` must outlive this object.
  PlotFileSource(const Device& device, Sink& sink, ReaderOptions options = {});

  void feed(std::span<const std::uint8_t> bytes) override { reader_.feed(bytes); }
  void finish() override { reader_.finish(); }
  std::uint64_t bytesRead() const override { return reader_.bytesRead(); }
  drawing::Tally tally() const override;
  bool heldDrawing() const override { return reader_.summary().heldHpgl(); }
  // "2 pages, 120 paths, 3 dots, 1 label".
  std::string drawnText() const override;
  // What was skipped ("skipped: OP x1; not commands: XY x2; 14 stray bytes"), then what the
  // wrappers held ("stepped over: 3 PJL lines, 2 PCL escapes, ...").
  std::vector<std::string> notes() const override;

  const Summary& summary() const { return reader_.summary(); }

 private:
  Reader reader_;
};

}  // namespace hpgl
