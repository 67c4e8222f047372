// The options that say how a drawing is played, shared by `orvhost plot` (when its input is a
// drawing) and `orvhost import`: read from the command line into a PlotFileRequest, shown in the
// usage, and repeated in the comment at the head of an imported journal.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "plot_file_session.h"

namespace orvhost {

enum class OptionRead {
  NOT_MINE,  // args[i] is no drawing option
  TAKEN,     // read into the request; i is at its last word (the value, if it has one)
  BAD,       // a usage error, said in `problem`
};

// Reads the drawing option at args[i] into `request`.
OptionRead readDrawingOption(const std::vector<std::string>& args, std::size_t& i,
                             PlotFileRequest& request, std::string& problem);

// The options as the usage shows them: "[--with SETTINGS] [--fit] ...".
const char* drawingOptionsUsage();

// The options that the request holds, as a command line would give them, each with a space
// before it (" --fit --with FILE"), or "" when it holds none; `quote` makes a file name fit
// where it goes (one line of a comment).
std::string drawingOptionsText(const PlotFileRequest& request,
                               std::string (*quote)(const std::string&));

}  // namespace orvhost
