// The viewers' command line: which words run, ask for help or are a usage error.
#include "viewer_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = viewer::Command::Action;

// The empty defaults are expectations too: rows for HELP and USAGE_ERROR leave input and output
// out, and so require the parser to return both empty, even when it had already met valid words.
struct Case {
  const char* name;
  std::vector<std::string> args;
  Action action;
  const char* input = "";
  const char* output = "";
};

// Lets a mismatch print as a word instead of a number. With no default label, a compiler can warn
// when an enumerator is added but not handled.
const char* actionName(Action action) {
  switch (action) {
    case Action::RUN:
      return "RUN";
    case Action::HELP:
      return "HELP";
    case Action::USAGE_ERROR:
      return "USAGE_ERROR";
  }
  return "?";
}

TEST(ViewerCommandLine, EveryFormOfTheWords) {
  // -o takes the next word whatever it looks like, so {"a", "-o", "--help"} runs with the output
  // "--help". Anywhere else --help outranks even a usage error found before it, so the parser
  // cannot stop at the first bad word.
  const Case cases[] = {
      {.name = "input then output",
       .args = {"a.plt", "-o", "a.svg"},
       .action = Action::RUN,
       .input = "a.plt",
       .output = "a.svg"},
      {.name = "output then input",
       .args = {"-o", "a.svg", "a.plt"},
       .action = Action::RUN,
       .input = "a.plt",
       .output = "a.svg"},
      {.name = "the last -o counts",
       .args = {"-o", "x", "-o", "y", "a"},
       .action = Action::RUN,
       .input = "a",
       .output = "y"},
      {.name = "an output that looks like an option",
       .args = {"a", "-o", "--help"},
       .action = Action::RUN,
       .input = "a",
       .output = "--help"},
      {.name = "--help alone", .args = {"--help"}, .action = Action::HELP},
      {.name = "--help after a whole command",
       .args = {"a", "-o", "b", "--help"},
       .action = Action::HELP},
      {.name = "--help after a usage error", .args = {"a", "b", "--help"}, .action = Action::HELP},
      {.name = "nothing", .args = {}, .action = Action::USAGE_ERROR},
      {.name = "no output", .args = {"a"}, .action = Action::USAGE_ERROR},
      {.name = "no input", .args = {"-o", "b"}, .action = Action::USAGE_ERROR},
      {.name = "-o without its value", .args = {"a", "-o"}, .action = Action::USAGE_ERROR},
      {.name = "two inputs", .args = {"a", "b", "-o", "c"}, .action = Action::USAGE_ERROR},
      {.name = "an unknown option", .args = {"a", "-x", "-o", "c"}, .action = Action::USAGE_ERROR},
      {.name = "a lone dash", .args = {"-", "-o", "c"}, .action = Action::USAGE_ERROR},
      {.name = "an empty word", .args = {"", "a", "-o", "c"}, .action = Action::USAGE_ERROR},
  };
  for (const Case& c : cases) {
    const viewer::Command command = viewer::parseCommand(c.args);
    // Making one side a std::string has the characters compared; two const char* would be compared
    // as pointers.
    EXPECT_EQ(actionName(command.action), std::string(actionName(c.action))) << c.name;
    EXPECT_EQ(command.input, c.input) << c.name;
    EXPECT_EQ(command.output, c.output) << c.name;
  }
}

}  // namespace
