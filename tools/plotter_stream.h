// A simulator of the pen plotter: reads a command stream and records the lines that the pens
// draw. Pure: bytes in, segments out.
//
// The plotter model:
// - BEGIN_PLOT makes the carriage's place the origin (0, 0) and lifts the pen.
// - Moves are relative; a move with the pen down draws a segment with the selected pen.
// - The driver shifts the carriage just before a pen change so that the new pen comes down where
//   the old one was. The model's pens sit exactly that far apart: moves that come directly
//   before a SELECT_PEN (with only moves between) shift the carriage, not the drawing position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plotview {

struct Segment {
  int pen;  // the pen number modulo 256, as the SELECT_PEN byte carries it
  std::int64_t x0, y0, x1, y1;
};

struct Simulation {
  std::vector<Segment> segments;
  std::int64_t x = 0;  // drawing position after the stream
  std::int64_t y = 0;
  std::int64_t shiftX = 0;  // the carriage shifts of all pen changes, added up
  std::int64_t shiftY = 0;
  bool penDown = false;
  int pen = 1;
  int plotsBegun = 0;
  int plotsEnded = 0;
  int prompts = 0;
  std::size_t commands = 0;
};

struct StreamError {
  std::size_t offset = 0;  // byte offset of the offending byte
  std::string message;
};

// Simulates the whole stream. Returns false at the first malformed command (an unknown command
// byte, a truncated command, a SHORT_MOVE value outside -126..126, a LONG_MOVE step of more than
// 32,766, or unequal pairs), with `error` giving its offset; `sim` then holds what came before.
bool simulate(const std::uint8_t* data, std::size_t size, Simulation& sim, StreamError& error);

}  // namespace plotview
