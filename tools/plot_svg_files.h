// What plotview does with a stream: checks all of it, then writes one SVG drawing for each plot
// in it: OUT for the first, OUT-2, OUT-3, ... (numberedPath) for the others, never two plots in
// one drawing. The stream is read twice, a command at a time, and each drawing is written a
// segment at a time, so the memory taken does not grow with the stream.
#pragma once

#include <filesystem>
#include <string>

#include "byte_reader.h"
#include "plotter_stream.h"

namespace plotview {

// Checks the stream in `in` and, when it is sound, writes the drawings; `end` is then the
// plotter after the whole stream. False with `error` set (and nothing written, no older file
// changed) for a malformed stream ("offset N: what"), one that checkStreamEnd refuses, one of
// more than kMaxOutputFiles plots, an output that would be the input file itself, or a file that
// cannot be written.
bool writePlotDrawings(viewers::ByteReader& in, const std::filesystem::path& input,
                       const std::filesystem::path& out, PlotterState& end, std::string& error);

}  // namespace plotview
