// What a read came to: counts of what was drawn, what was skipped and what was wrong.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drawing_names.h"

namespace hpgl {

struct SkippedCommand {
  std::string mnemonic;  // two upper-case letters
  std::uint64_t count = 0;
  bool known = false;  // an HP-GL / HP-GL/2 command that this reader does not play (OA, OS,
                       // ...), rather than letters that are no command at all
};

struct Summary {
  std::uint64_t bytes = 0;              // input bytes read
  std::uint64_t commands = 0;           // HP-GL commands played or accepted
  std::vector<SkippedCommand> skipped;  // by mnemonic, in alphabetical order
  std::uint64_t strayBytes = 0;         // bytes outside any command, stepped over
  std::uint64_t warnings = 0;           // all of them, also those not sent to the sink

  // What the wrappers held, stepped over.
  std::uint64_t pjlLines = 0;
  std::uint64_t pclEscapes = 0;
  std::uint64_t pclBytes = 0;  // PCL text and the binary data of PCL escapes
  std::uint64_t deviceControls = 0;
  std::uint64_t otherLanguageBytes = 0;
  std::uint64_t nulBytes = 0;

  // What went to the sink.
  int pages = 0;  // pages with drawing on them
  std::uint64_t polylines = 0;
  std::uint64_t points = 0;  // of all polylines
  std::uint64_t dots = 0;
  std::uint64_t labels = 0;        // label texts drawn (a long label counts once per piece)
  std::uint64_t sheetClipped = 0;  // vectors cut by the edges of the sheet
  bool hasInk = false;
  Rect inkBounds;  // of everything sent, on the sheet (when hasInk)
  // The ink and what the sheet's edges cut away of it, that a larger sheet would show (the
  // window and a PS page still cut): on the sheet, when hasReach.
  bool hasReach = false;
  Rect reachBounds;

  // The plot size that a PS command asked for (the first one), in plotter units.
  bool plotSizeRequested = false;
  double requestedWidth = 0.0;
  double requestedHeight = 0.0;
  // A plot size was set that reaches beyond the sheet (read cut at the sheet's edges, the page
  // is what of it lies on the sheet).
  bool pageBeyondSheet = false;

  // False when the input held no HP-GL at all: not one command that this reader knows.
  bool heldHpgl() const { return commands > 0; }

  // One line naming what was skipped and how often, e.g.
  // "skipped: OP x1, OS x3; not commands: XY x2; 14 stray bytes"; empty when nothing was.
  std::string skippedLine() const;
};

}  // namespace hpgl
