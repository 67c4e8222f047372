// The DXF reader as a drawing::Source, for a session that reads drawings of any format: the
// reader with its summary told in the words of the summary line.
#pragma once

#include "dxf_reader.h"
#include "source.h"

namespace dxf {

class DrawingSource : public drawing::Source {
 public:
  // `sink` must outlive this object.
  DrawingSource(drawing::Sink& sink, ReaderOptions options = {}) : reader_(sink, options) {}

  void feed(std::span<const std::uint8_t> bytes) override { reader_.feed(bytes); }
  void finish() override { reader_.finish(); }
  std::uint64_t bytesRead() const override { return reader_.bytesRead(); }
  drawing::Tally tally() const override { return reader_.tally(); }
  bool heldDrawing() const override { return reader_.heldDrawing(); }
  // "DXF AC1027 (binary), units mm: 3 LINE, 1 INSERT; 120 paths, 2 dots".
  std::string drawnText() const override;
  // "skipped: 3DSOLID x2", "not drawn: 4 on layers off, frozen or not plotted", ...
  std::vector<std::string> notes() const override;

  const Reader& reader() const { return reader_; }

 private:
  Reader reader_;
};

}  // namespace dxf
