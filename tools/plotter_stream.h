// A simulator of the pen plotter: reads a command stream and reports the lines that the pens
// draw. Pure: bytes in, segments out.
//
// The plotter model:
// - BEGIN_PLOT makes the carriage's place the origin (0, 0) and lifts the pen; END_PLOT ends the
//   plot. Between plots only PROMPT may come (a driver's end-of-plot prompt); any other command
//   there, and a BEGIN_PLOT inside a plot, are errors.
// - Moves are relative; a move with the pen down draws a segment with the selected pen.
// - The driver shifts the carriage just before a pen change so that the new pen comes down where
//   the old one was. The model's pens sit exactly that far apart: moves that come directly
//   before a SELECT_PEN (with only moves between) shift the carriage, not the drawing position.
//
// The simulator reads one command at a time, so that a stream of any length is simulated in a
// fixed amount of memory; simulate() collects everything for a stream in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "byte_reader.h"

namespace plotview {

struct Segment {
  int pen;  // the pen number modulo 256, as the SELECT_PEN byte carries it
  std::int64_t x0, y0, x1, y1;
};

// The plotter after the commands read so far.
struct PlotterState {
  std::int64_t x = 0;  // drawing position
  std::int64_t y = 0;
  std::int64_t shiftX = 0;  // the carriage shifts of all pen changes, added up
  std::int64_t shiftY = 0;
  bool penDown = false;
  int pen = 1;
  int plotsBegun = 0;
  int plotsEnded = 0;
  int prompts = 0;
  std::size_t commands = 0;
  std::size_t segmentCount = 0;  // drawn so far
  bool inPlot = false;
  std::uint64_t plotOffset = 0;  // of the BEGIN_PLOT of the plot begun last
  // Carriage moves since the last command that was not a move: a pen change absorbs them.
  std::int64_t pendingX = 0;
  std::int64_t pendingY = 0;
};

struct StreamError {
  std::uint64_t offset = 0;  // byte offset of the offending byte
  std::string message;
};

// Reads commands from a reader, one a call, and carries them out.
class PlotterSimulator {
 public:
  enum class Step {
    COMMAND,  // one command was read; state() and lastSegment() tell what it did
    END,      // no byte is left
    ERROR,    // a malformed command, with its offset in the error
  };

  // Starts in `state` (a fresh plotter by default).
  explicit PlotterSimulator(const PlotterState& state = PlotterState{}) : state_(state) {}

  // Reads the command at the reader's offset. On ERROR the reader and the state stay at the
  // command's start. A command that draws reports one segment a call: drawn() then holds it.
  Step step(viewers::ByteReader& in, StreamError& error);

  const PlotterState& state() const { return state_; }
  // The segment that the last command drew, if it drew one.
  bool drew() const { return drew_; }
  const Segment& drawn() const { return drawn_; }

 private:
  bool fail(viewers::ByteReader& in, std::uint64_t start, std::uint64_t offset, std::string message,
            StreamError& error);
  void move(std::int64_t dx, std::int64_t dy);

  PlotterState state_;
  bool drew_ = false;
  Segment drawn_{};
};

// The end of a stream that a viewer shows: false, with the offset of the end, when the stream
// holds no plot (an empty one included) or ends inside a plot (cut short, or without END_PLOT).
bool checkStreamEnd(const PlotterState& state, std::uint64_t size, StreamError& error);

struct Simulation : PlotterState {
  std::vector<Segment> segments;
};

// Simulates the whole stream in memory. Returns false at the first malformed command (an unknown
// command byte, a truncated command, a SHORT_MOVE value outside -126..126, a LONG_MOVE step of
// more than 32,766, unequal pairs, a BEGIN_PLOT inside a plot, a command other than PROMPT
// outside a plot), with `error` giving its offset; `sim` then holds what came before. A stream
// that ends at a command boundary inside a plot is simulated as far as it goes.
bool simulate(const std::uint8_t* data, std::size_t size, Simulation& sim, StreamError& error);

}  // namespace plotview
