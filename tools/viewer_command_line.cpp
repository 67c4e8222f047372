#include "viewer_command_line.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace viewer {

Command parseCommand(const std::vector<std::string>& args) {
  Command command;
  bool wellFormed = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-o" && i + 1 < args.size()) {
      command.output = args[++i];
    } else if (a == "--help") {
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
    command.input.clear();
    command.output.clear();
  }
  return command;
}

int answerWithoutRunning(const Command& command, const Usage& usage) {
  if (command.action == Command::Action::HELP) {
    std::printf("usage: %s %s\n%s\n", usage.program, usage.operands, usage.summary);
    return 0;
  }
  std::fprintf(stderr, "usage: %s %s\n", usage.program, usage.operands);
  return 2;
}

bool readWholeFile(const Usage& usage, const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "%s: cannot read %s\n", usage.program, path.c_str());
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

bool begin(int argc, char** argv, const Usage& usage, Invocation& invocation, int& exitCode) {
  const Command command = parseCommand({argv + 1, argv + argc});
  if (command.action != Command::Action::RUN) {
    exitCode = answerWithoutRunning(command, usage);
    return false;
  }
  invocation.input = command.input;
  invocation.output = command.output;
  if (!readWholeFile(usage, invocation.input, invocation.bytes)) {
    exitCode = 1;
    return false;
  }
  return true;
}

int malformedInput(const Usage& usage, const std::string& input, std::size_t offset,
                   const std::string& what) {
  std::fprintf(stderr, "%s: %s: offset %zu: %s\n", usage.program, input.c_str(), offset,
               what.c_str());
  return 1;
}

}  // namespace viewer
