/*
 * Takes a viewer from its argument words to an open input, or to an exit code with the message
 * printed. begin() has parseCommand sort the words, hands anything but RUN to
 * answerWithoutRunning, and then compares the two paths before it opens the reader. refused()
 * serves the later stage, when the viewer has started but cannot finish.
 */
#include "viewer_command_line.h"

#include <cstdio>

#include "output_files.h"
#include "utf8_args.h"

namespace viewer {

Command parseCommand(const std::vector<std::string>& args, const char* option) {
  Command command;
  bool wellFormed = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The next word is taken as the value whatever it looks like, so "-o --help" names an output
    // called --help. A final -o has no value and falls through to the usage error.
    if (a == "-o" && i + 1 < args.size()) {
      command.output = args[++i];
    } else if (option != nullptr && a == option && i + 1 < args.size()) {
      command.optionValue = args[++i];
    } else if (a == "--help") {
      // Returns a new Command, dropping any words already stored.
      return Command{.action = Command::Action::HELP};
    } else if (wellFormed && command.input.empty() && !a.empty() && a[0] != '-') {
      command.input = a;
    } else {
      wellFormed = false;  // a usage error, unless --help follows
    }
  }
  if (wellFormed && !command.input.empty() && !command.output.empty()) {
    command.action = Command::Action::RUN;
  } else {
    // Clears what was gathered, so that a usage error carries no half-filled fields.
    command.input.clear();
    command.output.clear();
    command.optionValue.clear();
  }
  return command;
}

namespace {

std::string usageLine(const Usage& usage) {
  std::string line = std::string("usage: ") + usage.program + " " + usage.operands;
  if (usage.option != nullptr) line += std::string(" [") + usage.option + " N]";
  return line + "\n";
}

}  // namespace

int answerWithoutRunning(const Command& command, const Usage& usage) {
  if (command.action == Command::Action::HELP) {
    std::printf("%s%s\n", usageLine(usage).c_str(), usage.summary);
    return 0;
  }
  std::fputs(usageLine(usage).c_str(), stderr);
  return 2;
}

bool begin(const std::vector<std::string>& args, const Usage& usage, Invocation& invocation,
           int& exitCode) {
  const Command command = parseCommand(args, usage.option);
  if (command.action != Command::Action::RUN) {
    exitCode = answerWithoutRunning(command, usage);
    return false;
  }
  invocation.input = command.input;
  invocation.output = command.output;
  invocation.optionValue = command.optionValue;
  const std::filesystem::path input = viewers::pathFromUtf8(command.input);
  if (viewers::sameFile(viewers::pathFromUtf8(command.output), input)) {
    std::fprintf(stderr, "%s: -o names the input itself: %s\n", usage.program,
                 command.output.c_str());
    // A default Command has the action USAGE_ERROR, so this prints the usage to standard error and
    // gives 2.
    exitCode = answerWithoutRunning(Command{}, usage);
    return false;
  }
  std::string why;
  if (!invocation.reader.open(input, why)) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", usage.program, command.input.c_str(),
                 why.c_str());
    exitCode = 1;
    return false;
  }
  return true;
}

int refused(const Usage& usage, const std::string& input, const std::string& what) {
  std::fprintf(stderr, "%s: %s: %s\n", usage.program, input.c_str(), what.c_str());
  return 1;
}

}  // namespace viewer
