// A plot file played through the HP-GL reader: onto the installed driver (`orvhost plot`) or
// into a journal (`orvhost import`).
//
// The device is PlotStat as the default device journal and then the SETTINGS journal (set lines
// only) leave it. The sheet: without --fit the drawing keeps its true size and goes on the
// smallest sheet that holds it; with --fit it goes, scaled to fill the sheet that paperIndex
// names less a margin, centred, with what lies off the sheet it was read on (the sheet that
// holds it at true size). Either way the sheet choice needs the drawing's extent first, so the
// measuring passes below read the file, as the play reads it (cut at the sheet's edges at true
// size, uncut with --fit), and the last one is kept, compactly, as the calls it made
// (drawing::Record: in memory up to a bound, beyond it in a temporary file): the play replays
// that record, and the file is parsed once when its drawing fits the first sheet tried. Only
// when the record could not be kept does the play read the file again. The reader streams and
// the record is bounded, so memory does not grow with the file.
//
// Which sheet holds the drawing: the drawing's HP-GL may depend on the sheet it is plotted on
// (P1 and P2, scaling to them, relative label sizes), so a sheet is chosen by reading the drawing
// on it. The measuring passes measure the drawing's reach: its ink with what the sheet's edges
// cut away of it (still within the window and the page that a PS gives: the device draws
// nothing beyond them). First on the smallest sheet; while its reach (or, when the drawing gives
// one, its PS page) goes beyond the top or right edge of the sheet it was read on, it is read
// again on the smallest sheet that this extent fits (the largest when none does). The first
// sheet that it fits is chosen (a drawing that reaches below or left of the origin loses that
// part on every sheet, which a larger one would not mend); when not even the largest holds it,
// the largest is chosen with a warning. With --fit the extent of the ink on the chosen sheet,
// uncut, is what is scaled.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "drawing_tables.h"
#include "input_kind.h"
#include "pen_map.h"
#include "plot_calls.h"
#include "plot_device.h"
#include "progress_meter.h"
#include "record.h"
#include "reorder.h"
#include "sink.h"
#include "source.h"

namespace orvhost {

struct PlotFileRequest {
  std::string input;     // the plot file
  std::string settings;  // a journal of `set` lines, or empty
  bool fit = false;
  // --scale N:M: N units on paper for M units of the drawing (0 when not given).
  double scaleN = 0.0;
  double scaleM = 0.0;
  // --layout NAME: a DXF drawing's paper-space layout in place of its model space.
  std::string layout;
  // --pens: how the drawing's pens become the driver's; unset: the format's default (HP-GL by
  // number).
  std::optional<drawing::PenMapping> pens;
  // --reorder: each page's paths drawn pen by pen in the order of least pen-up travel.
  bool reorder = false;
  bool progress = false;  // show progress on standard error
  // The file's first word and its line (input_kind.h), for the message when it holds no HP-GL.
  std::string firstWord;
  int firstWordLine = 1;
};

// Plays the default device journal and then the settings file into the host's PlotStat. The
// settings may hold only `set` lines, comments and blank lines. On success `settingsText`
// holds the lines played (the default device, then the settings file), for a journal that
// repeats them. False with `error` naming the line at fault.
bool applyPlotSettings(const std::string& settingsPath, std::string& settingsText,
                       std::string& error);

// Where the summary names the pens that print in the paper's colour (the raster driver's pens
// whose low three bits are 0: pen 8), with the paths they drew.
enum class PaperPenNote {
  NONE,         // the driver draws with pens: every pen shows
  THIS_DRIVER,  // the driver prints pens in the colours of their bits
  RASTERJET,    // a journal: for when it is played on rasterjet
};

class PlotFileSession {
 public:
  explicit PlotFileSession(PlotFileRequest request);

  void setPaperPenNote(PaperPenNote note) { paperPenNote_ = note; }

  // Reads the device from PlotStat, then the file (the measuring passes), and chooses the sheet
  // and the placement. False with `error` when the device is unusable, the file cannot be read
  // or holds no HP-GL at all.
  bool prepare(std::string& error);

  // The last pass: plays the drawing into `calls`. `afterPiece` runs after each piece of the
  // file read (to save output as it comes); when it returns false the play stops with its
  // error. False with `error` when the file cannot be read, the driver refused a page,
  // afterPiece failed or nothing at all was drawn (no page: nothingDrawn()). Warnings of the reader
  // go to standard error as they come.
  bool play(PlotCalls& calls, const std::function<bool(std::string&)>& afterPiece,
            std::string& error);

  // After play: one line naming what was drawn, where, what was skipped and how many warnings.
  std::string summaryLine() const;
  // After play: the drawing held HP-GL but drew no page; the run fails, with the summary.
  bool nothingDrawn() const { return nothingDrawn_; }

  const drawing::Sheet& sheet() const { return sheet_; }
  const drawing::Placement& placement() const { return placement_; }

 private:
  // Reads the whole file into `sink` on a sheet (`clip`: cut at its edges); false with `error`
  // when it cannot be read.
  bool readPass(const drawing::Sheet& sheet, bool clip, drawing::Sink& sink,
                const std::string& stage, std::unique_ptr<drawing::Source>& source,
                const std::function<bool(std::string&)>& afterPiece,
                const std::function<int()>& pages, std::string& error);

  // A DXF drawing: read once to measure it (its extent does not depend on the sheet), then
  // fitted to the paperIndex sheet or, with --scale, put centred on the smallest sheet that
  // holds it at that scale.
  bool prepareDxf(std::string& error);
  bool scaled() const { return request_.scaleN > 0.0 && request_.scaleM > 0.0; }
  std::string scaleText() const;

  PlotFileRequest request_;
  DrawingFormat format_ = DrawingFormat::HPGL;
  // With --layout: the layout's block and viewports, for every DXF reading after the first.
  std::string layoutBlock_;
  std::vector<dxf::Viewport> viewports_;
  bool measuring_ = false;  // a DXF reading for the extent only
  // A DXF drawing larger than the largest sheet: the sheet in the reader's units, to cut at.
  std::optional<drawing::Rect> dxfCut_;
  std::string name_;  // of the input, as messages show it
  std::uint64_t size_ = 0;
  PlotDevice device_;
  drawing::Sheet sheet_;       // the sheet the drawing is read on
  drawing::Sheet paperSheet_;  // the sheet plotted on: sheet_, or with --fit the target
  drawing::Rect extent_;       // of the ink on sheet_
  bool tooLarge_ = false;
  bool nothingDrawn_ = false;
  PaperPenNote paperPenNote_ = PaperPenNote::NONE;
  std::uint64_t paperPaths_ = 0;  // paths and dots drawn with pen 8
  std::uint64_t paperDots_ = 0;
  std::uint64_t warningsShown_ = 0;
  drawing::Placement placement_;
  drawing::Record record_;                            // the last measuring pass, as it drew
  std::unique_ptr<drawing::Source> measured_;         // and its reader, for the summary
  bool replay_ = false;                               // the play is the record played again
  std::unique_ptr<drawing::Source> played_;           // the last pass
  std::optional<drawing::ReorderFigures> reordered_;  // with --reorder, after play
  ProgressMeter meter_;                               // over all the passes
};

}  // namespace orvhost
