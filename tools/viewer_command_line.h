// The command line, the input file and the messages of the two viewers, plotview and pclview:
//
//   VIEWER INPUT -o OUTPUT [OPTION VALUE]   view INPUT, write OUTPUT
//   VIEWER --help                           the usage on standard output, exit 0
//
// The words may come in any order; a later -o (or option) replaces an earlier one. Anything else
// (a second INPUT, an unknown option, -o or the option without a value, INPUT or OUTPUT missing)
// is a usage error: the usage on standard error, exit 2. So is an OUTPUT that is the INPUT file
// itself, which is never written over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_reader.h"

namespace viewer {

// What a viewer says about itself.
struct Usage {
  const char* program;           // "plotview"
  const char* operands;          // "STREAM -o OUT.svg"
  const char* summary;           // what --help says after the usage: what the viewer does
  const char* option = nullptr;  // the one option that takes a value ("--max-pixels"), if any
};

struct Command {
  enum class Action { RUN, HELP, USAGE_ERROR };
  Action action = Action::USAGE_ERROR;
  std::string input{};        // set when RUN
  std::string output{};       // set when RUN
  std::string optionValue{};  // the value of the usage's option, when given
};

// Reads the words after the program name. --help wins wherever it stands as an option.
// `option` names the one option that takes a value, or is null.
Command parseCommand(const std::vector<std::string>& args, const char* option = nullptr);

// For a command that does not RUN: prints the usage (to standard output for HELP, to standard
// error for a USAGE_ERROR) and returns the exit code, 0 or 2.
int answerWithoutRunning(const Command& command, const Usage& usage);

// What a viewer that is to run has to go on with.
struct Invocation {
  std::string input;   // UTF-8
  std::string output;  // UTF-8
  std::string optionValue;
  viewers::ByteReader reader;  // the input, open
};

// The start of every viewer: parses the command line (UTF-8 words; wide ones under Win32, see
// utf8_args.h) and opens the input. True with `invocation` filled when the viewer is to run;
// false with `exitCode` set when it ends here (0 after --help, 2 after a usage error, 1 when the
// input cannot be read: "PROGRAM: cannot read PATH: why"), its message printed.
bool begin(const std::vector<std::string>& args, const Usage& usage, Invocation& invocation,
           int& exitCode);

// Reports input that the viewer cannot show, or output it cannot write, as "PROGRAM: INPUT:
// WHAT" on standard error ("offset N: ..." for malformed input) and returns the exit code, 1.
int refused(const Usage& usage, const std::string& input, const std::string& what);

}  // namespace viewer
