// A drawing file being read, as a session drives it: the reader of one format (HP-GL, DXF)
// behind one interface, bytes in and the drawing out to the Sink it was made with.
//
//   std::unique_ptr<drawing::Source> source = ...;  // a format's reader, with its Sink
//   while (... a piece of the file ...) source->feed(piece);
//   source->finish();
//   if (!source->heldDrawing()) ... not a file of this format ...
//
// A Source is fed the file in pieces, split anywhere, and keeps a bounded state between them.
// Nothing in the input makes it fail: what cannot be drawn is skipped, counted and, where the
// input is wrong, reported through Sink::warning. One Source reads one input; not thread-safe.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geometry.h"
#include "sink.h"

namespace drawing {

// What went to the sink, in the reader's coordinates.
struct Tally {
  int pages = 0;               // pages with drawing on them
  std::uint64_t warnings = 0;  // all of them, also those not sent to the sink
  bool hasInk = false;
  Rect inkBounds;  // of everything sent (when hasInk)
  // The ink with what the sheet's edges cut away of it (a reader that does not cut: the ink).
  bool hasReach = false;
  Rect reachBounds;
  // The drawing set a page of its own that reaches beyond the sheet it was read on (HP-GL's
  // PS): a reading cut at the sheet's edges differs from an uncut one by more than the ink
  // beyond them.
  bool pageBeyondSheet = false;
  // The page that the drawing asked for (HP-GL's first PS), on the sheet: the device draws
  // nothing beyond it, and the sheet is chosen to hold it.
  bool hasPage = false;
  Rect page;
};

class Source {
 public:
  virtual ~Source() = default;

  // Reads the next piece of the input.
  virtual void feed(std::span<const std::uint8_t> bytes) = 0;
  // Ends the input: finishes what was cut short and ends the drawing (Sink::end). Further
  // calls of feed or finish do nothing.
  virtual void finish() = 0;

  // Input bytes read so far.
  virtual std::uint64_t bytesRead() const = 0;
  // The tally so far (complete after finish).
  virtual Tally tally() const = 0;
  // After finish: false when the input held nothing of the format at all.
  virtual bool heldDrawing() const = 0;

  // For the summary line, after finish: what was drawn ("1 page, 12 paths, 3 dots, 2 labels"),
  // and the notes on what was not (each a clause of its own, "skipped: OP x1"), in the order
  // the line shows them.
  virtual std::string drawnText() const = 0;
  virtual std::vector<std::string> notes() const = 0;
};

}  // namespace drawing
