// The command line, the input file and the message for malformed input of the two viewers,
// plotview and pclview:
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

// What a viewer that is to run has to go on with.
struct Invocation {
  std::string input;
  std::string output;
  std::vector<std::uint8_t> bytes;  // the whole input file
};

// The start of every viewer: parses the command line and reads the input. True with
// `invocation` filled when the viewer is to run; false with `exitCode` set when it ends here
// (0 after --help, 2 after a usage error, 1 when the input cannot be read), its message printed.
bool begin(int argc, char** argv, const Usage& usage, Invocation& invocation, int& exitCode);

// Reports input that the viewer cannot read as "PROGRAM: INPUT: offset N: WHAT" on standard error
// and returns the exit code for it, 1.
int malformedInput(const Usage& usage, const std::string& input, std::size_t offset,
                   const std::string& what);

}  // namespace viewer
