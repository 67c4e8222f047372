// The commands that take plot files:
//
//   orvhost plot MODULE PLOTFILE -o OUT [--trace TRACE] [--host-version N] [DRAWING OPTIONS]
//   orvhost import PLOTFILE -o JOURNAL [DRAWING OPTIONS]
//
// (the drawing options: drawing_options.h)
//
// `plot` plays the drawing on the installed driver and writes what the driver sent to OUT (and
// the trace to TRACE); `import` writes the same host calls as a journal, which `orvhost plot
// MODULE JOURNAL` plays to the same bytes on either driver. Both print the reader's warnings
// with their byte offsets and a summary line on standard error, and progress on a terminal.
// Exit 0 when the drawing was played, 1 when the file cannot be read, holds no HP-GL or draws
// nothing at all (no page: "nothing drawn", with the summary line beside it), the settings or the
// module cannot be used, a page was refused, the heap saw a fault or a block left live (as for a
// journal) or an output cannot be written; the outputs then stay as they were. 2 on a usage error.
// Messages escape what is not printable (display_text.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plot_file_session.h"

namespace orvhost {

int runPlotFile(const std::string& module, std::uint32_t hostVersion,
                const PlotFileRequest& request, const std::string& outPath,
                const std::string& tracePath);

// "usage: orvhost import DRAWING -o JOURNAL " and the drawing options (drawing_options.h).
const std::string& importUsageText();

// `args` are the words after "import"; --help prints importUsageText() and returns 0. `usage`
// prints a problem and the usage, returning 2.
int runImport(const std::vector<std::string>& args, int (*usage)(const std::string& problem));

}  // namespace orvhost
