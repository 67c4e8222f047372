/*
 * Turns a plotter stream into one SVG file for each plot, in two passes over the same reader. The
 * first simulates the whole stream, checks its end and gathers an extent for each plot; the second
 * starts a fresh simulator at offset 0 and writes each segment as it is drawn. Both passes notice
 * a new plot by the count of plots begun, so a plot's index picks the same extent and file name.
 * The files are committed together at the end.
 */
#include "plot_svg_files.h"

#include <vector>

#include "output_files.h"
#include "plot_svg.h"

namespace plotview {
namespace {

std::string atOffset(std::uint64_t offset, const std::string& message) {
  return "offset " + std::to_string(offset) + ": " + message;
}

}  // namespace

bool writePlotDrawings(viewers::ByteReader& in, const std::filesystem::path& input,
                       const std::filesystem::path& out, PlotterState& end, std::string& error) {
  // First the whole stream, so that nothing is written for a malformed one; and the extent of
  // each plot, which the head of its drawing needs.
  std::vector<SvgExtent> extents;
  PlotterSimulator check;
  StreamError streamError;
  PlotterSimulator::Step step;
  while ((step = check.step(in, streamError)) == PlotterSimulator::Step::COMMAND) {
    const PlotterState& s = check.state();
    // With one extent held, plotsBegun going to 2 adds the second. This comes before the add()
    // below, so a segment drawn by the same command counts for the new plot.
    if (static_cast<std::size_t>(s.plotsBegun) > extents.size()) {
      if (extents.size() == viewers::kMaxOutputFiles) {
        error = atOffset(s.plotOffset, "more than " + std::to_string(viewers::kMaxOutputFiles) +
                                           " plots in one stream");
        return false;
      }
      extents.emplace_back();
    }
    if (check.drew()) extents.back().add(check.drawn());
  }
  // The ERROR test comes first, so that checkStreamEnd() does not run after a failed step and
  // streamError keeps that step's message.
  if (step == PlotterSimulator::Step::ERROR ||
      !checkStreamEnd(check.state(), in.size(), streamError)) {
    error = atOffset(streamError.offset, streamError.message);
    return false;
  }
  if (in.failed()) {
    error = "the file could not be read to its end";
    return false;
  }
  for (std::size_t i = 0; i < extents.size(); ++i) {
    if (viewers::sameFile(viewers::numberedPath(out, i), input)) {
      error = "the output " + viewers::displayPath(viewers::numberedPath(out, i)) +
              " is the input itself";
      return false;
    }
  }

  // Then the drawings, a segment at a time.
  viewers::OutputFiles files;
  std::ofstream* svg = nullptr;
  in.seek(0);
  PlotterSimulator simulator;
  std::size_t plot = 0;
  while (simulator.step(in, streamError) == PlotterSimulator::Step::COMMAND) {
    const PlotterState& s = simulator.state();
    // plot is the number of files opened so far, and so the index of the next one.
    if (static_cast<std::size_t>(s.plotsBegun) > plot) {
      svg = files.open(viewers::numberedPath(out, plot), error);
      if (svg == nullptr) return false;
      writeSvgHead(*svg, extents[plot++]);
    }
    if (simulator.drew()) writeSvgSegment(*svg, simulator.drawn());
    // The counts are also equal between plots; setting svg to null makes the end be written once
    // for each drawing.
    if (s.plotsEnded == s.plotsBegun && svg != nullptr) {
      writeSvgEnd(*svg);
      svg = nullptr;
    }
  }
  if (in.failed()) {
    error = "the file could not be read to its end";
    return false;
  }
  end = check.state();
  return files.commit(error);
}

}  // namespace plotview
