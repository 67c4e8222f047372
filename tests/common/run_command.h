// Runs a program as a user would from a shell, for the tests: its arguments as given (UTF-8,
// any characters), its standard input fed from a string, its standard output and error caught
// together, and a time limit after which it is ended. Win32 (CreateProcessW) and POSIX.
#pragma once

#include <string>
#include <vector>

namespace testing_run {

struct Result {
  bool started = false;
  bool timedOut = false;
  int exitCode = -1;   // the process's exit code; -1 when it did not end by itself
  std::string output;  // standard output and standard error, interleaved as written
  std::string error;   // why it could not be started
};

Result run(const std::string& program, const std::vector<std::string>& args,
           const std::string& input = std::string(), unsigned timeoutMs = 60000);

// The folder of the running test program (with a trailing separator), where the built
// programs and modules are.
std::string programFolder();

}  // namespace testing_run
