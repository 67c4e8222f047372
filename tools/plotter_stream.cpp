/*
 * Decodes the command stream one command at a time and keeps the plotter state that the commands
 * add up to. PlotterSimulator::step reads a command byte, checks it against the plot it stands in,
 * then reads its operands and changes the state; moves go through move(), which records at most
 * one segment for drew() and drawn(). A failed step puts both state and reader back. simulate()
 * repeats step over a buffer, and checkStreamEnd judges the state left after the last command.
 */
#include "plotter_stream.h"

#include <utility>

#include "number_text.h"
#include "plotter_protocol.h"

namespace plotview {
namespace {

using namespace plotter_protocol;

std::int32_t int16At(const std::uint8_t* p) {
  // The cast to int16_t brings the sign back: FF FE gives 0xFFFE, which becomes -2.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
}

const char* commandName(std::uint8_t command) {
  switch (command) {
    case PEN_UP:
      return "PEN_UP";
    case PEN_DOWN:
      return "PEN_DOWN";
    case SELECT_PEN:
      return "SELECT_PEN";
    case SHORT_MOVE:
      return "SHORT_MOVE";
    // Right only because step() rejects unknown bytes before asking for a name, and words END_PLOT
    // itself.
    default:
      return "LONG_MOVE";
  }
}

}  // namespace

bool PlotterSimulator::fail(viewers::ByteReader& in, std::uint64_t start, std::uint64_t offset,
                            std::string message, StreamError& error) {
  in.seek(start);
  error.offset = offset;
  error.message = std::move(message);
  return false;
}

void PlotterSimulator::move(std::int64_t dx, std::int64_t dy) {
  PlotterState& s = state_;
  // A move of zero length draws nothing, even with the pen down, but position and pending shift
  // follow every move.
  if (s.penDown && (dx != 0 || dy != 0)) {
    drawn_ = {s.pen, s.x, s.y, s.x + dx, s.y + dy};
    drew_ = true;
    ++s.segmentCount;
  }
  s.x += dx;
  s.y += dy;
  s.pendingX += dx;
  s.pendingY += dy;
}

PlotterSimulator::Step PlotterSimulator::step(viewers::ByteReader& in, StreamError& error) {
  drew_ = false;
  const std::uint64_t at = in.offset();
  std::uint8_t command = 0;
  if (!in.next(command)) return Step::END;
  // Some checks below run after the state has changed, so failAt restores this copy; the command
  // count, for one, is already raised when operands turn out to be missing.
  PlotterState before = state_;
  auto failAt = [&](std::uint64_t offset, std::string message) {
    state_ = before;
    drew_ = false;
    fail(in, at, offset, std::move(message), error);
    return Step::ERROR;
  };
  PlotterState& s = state_;
  const bool moves = isMove(command);
  const bool known = moves || isSingleByteCommand(command) || command == SELECT_PEN;
  if (!known) return failAt(at, "unknown command byte " + textnum::hex(command, 2));
  if (!s.inPlot && command != BEGIN_PLOT && command != PROMPT) {
    if (command == END_PLOT) return failAt(at, "END_PLOT outside a plot");
    return failAt(at,
                  std::string(commandName(command)) + " outside a plot (before its BEGIN_PLOT)");
  }
  ++s.commands;
  if (command == SELECT_PEN) {
    std::uint8_t pen = 0;
    if (!in.next(pen)) return failAt(at, "the stream ends inside SELECT_PEN (its pen byte)");
    // The subtraction wraps modulo 256: byte 0x70 selects pen 1, and 0x6E selects pen 255.
    s.pen = static_cast<std::uint8_t>(pen - kPenByteBias);
    // Takes back the moves made just before the pen change. At x = 100, a move of 5 gives x = 105
    // and pendingX = 5; SELECT_PEN returns x to 100 and adds 5 to shiftX.
    s.x -= s.pendingX;
    s.y -= s.pendingY;
    s.shiftX += s.pendingX;
    s.shiftY += s.pendingY;
  } else if (command == SHORT_MOVE) {
    std::uint8_t d[2];
    if (!in.read(d, 2)) return failAt(at, "the stream ends inside SHORT_MOVE");
    const int dx = static_cast<std::int8_t>(d[0]);
    const int dy = static_cast<std::int8_t>(d[1]);
    if (dx < -kShortLimit || dx > kShortLimit) return failAt(at + 1, "SHORT_MOVE dx out of range");
    if (dy < -kShortLimit || dy > kShortLimit) return failAt(at + 2, "SHORT_MOVE dy out of range");
    move(dx, dy);
  } else if (moves) {
    const std::size_t pairs = static_cast<std::size_t>(command - LONG_MOVE_FIRST) + 1;
    std::uint8_t d[4 * kLongMovePairsMax];
    if (!in.read(d, 4 * pairs)) return failAt(at, "the stream ends inside LONG_MOVE");
    const std::int32_t sx = int16At(&d[0]);
    const std::int32_t sy = int16At(&d[2]);
    if (sx < -kLongStepLimit || sx > kLongStepLimit) {
      return failAt(at + 1, "LONG_MOVE step too large");
    }
    if (sy < -kLongStepLimit || sy > kLongStepLimit) {
      return failAt(at + 3, "LONG_MOVE step too large");
    }
    // Each later pair must repeat the first byte for byte. The error names the differing byte: p =
    // 1, b = 2 is at + 7, after the command byte and six operand bytes.
    for (std::size_t p = 1; p < pairs; ++p) {
      for (std::size_t b = 0; b < 4; ++b) {
        if (d[4 * p + b] != d[b]) return failAt(at + 1 + 4 * p + b, "LONG_MOVE pairs differ");
      }
    }
    // The equal steps form one straight line, so they become one segment: 3 pairs of (100, -50)
    // move by (300, -150).
    move(static_cast<std::int64_t>(pairs) * sx, static_cast<std::int64_t>(pairs) * sy);
  } else if (command == PEN_UP) {
    s.penDown = false;
  } else if (command == PEN_DOWN) {
    s.penDown = true;
  } else if (command == PROMPT) {
    ++s.prompts;
  } else if (command == BEGIN_PLOT) {
    if (s.inPlot) {
      return failAt(at, "BEGIN_PLOT inside the plot begun at offset " +
                            std::to_string(s.plotOffset) + " (no END_PLOT before it)");
    }
    ++s.plotsBegun;
    s.inPlot = true;
    s.plotOffset = at;
    // Only position and pen height start afresh; the selected pen and the shift totals carry over
    // from the plot before.
    s.x = 0;
    s.y = 0;
    s.penDown = false;
  } else {  // END_PLOT
    ++s.plotsEnded;
    s.inPlot = false;
  }
  // Any other command ends the run of moves, so a later SELECT_PEN cannot take back moves made
  // before it.
  if (!moves) {
    s.pendingX = 0;
    s.pendingY = 0;
  }
  return Step::COMMAND;
}

bool checkStreamEnd(const PlotterState& state, std::uint64_t size, StreamError& error) {
  error.offset = size;
  if (size == 0) {
    error.message = "the stream is empty";
    return false;
  }
  if (state.inPlot) {
    error.message = "the stream ends inside the plot begun at offset " +
                    std::to_string(state.plotOffset) + ", without its END_PLOT";
    return false;
  }
  if (state.plotsBegun == 0) {
    error.message = "no plot in the stream (no BEGIN_PLOT)";
    return false;
  }
  return true;
}

bool simulate(const std::uint8_t* data, std::size_t size, Simulation& sim, StreamError& error) {
  viewers::ByteReader in(data, size);
  PlotterSimulator simulator(sim);
  for (;;) {
    const PlotterSimulator::Step step = simulator.step(in, error);
    if (simulator.drew()) sim.segments.push_back(simulator.drawn());
    // Assigns just the PlotterState base, leaving the collected segments alone; done before the
    // returns so that `sim` is current on END and ERROR too.
    static_cast<PlotterState&>(sim) = simulator.state();
    if (step == PlotterSimulator::Step::END) return true;
    if (step == PlotterSimulator::Step::ERROR) return false;
  }
}

}  // namespace plotview
