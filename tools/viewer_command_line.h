// The command line and the input file of the two viewers, plotview and pclview:
//
//   VIEWER INPUT -o OUTPUT      view INPUT, write OUTPUT
//   VIEWER --help               the usage on standard output, exit 0
//
// The options may come in any order; a later -o replaces an earlier one. Anything else (a second
// INPUT, an unknown option, -o without a value, INPUT or OUTPUT missing) is a usage error: the
// usage on standard error, exit 2.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

// What a viewer says about itself.
struct Usage {
  const char* program;   // "plotview"
  const char* operands;  // "STREAM -o OUT.svg"
  const char* summary;   // one line for --help: what the viewer does
};

struct Command {
  enum class Action { RUN, HELP, USAGE_ERROR };
  Action action = Action::USAGE_ERROR;
  std::string input{};   // set when RUN
  std::string output{};  // set when RUN
};

// Reads the words after the program name. --help wins wherever it stands as an option.
Command parseCommand(const std::vector<std::string>& args);

// For a command that does not RUN: prints the usage (to standard output for HELP, to standard
// error for a USAGE_ERROR) and returns the exit code, 0 or 2.
int answerWithoutRunning(const Command& command, const Usage& usage);

// Reads the whole of `path` into `bytes`. False, after "PROGRAM: cannot read PATH" on standard
// error, when the file cannot be opened.
bool readWholeFile(const Usage& usage, const std::string& path, std::vector<std::uint8_t>& bytes);

}  // namespace viewer
