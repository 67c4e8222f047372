// A child process for the tests, with its standard input and output as pipes: lines go in,
// lines come out with a time limit on every wait. The owner stops the process by its handle
// if it is still running when the owner goes away. Windows only.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "unique_handle.h"

namespace ole_tests {

// The folder of the running test program, with a trailing backslash.
std::string programFolder();

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `commandLine`; its standard error goes to this program's. False with `error` set
  // when the process cannot be started.
  bool start(const std::string& commandLine, std::string& error);

  bool writeLine(const std::string& line);
  void closeInput();

  // The next line of output; false when none came within `timeoutMs` or the output ended.
  bool readLine(std::string& line, DWORD timeoutMs);
  // Every line until the output ends (within `timeoutMs`).
  std::deque<std::string> readAll(DWORD timeoutMs);

  // True with the exit code once the process has ended within `timeoutMs`.
  bool waitForExit(DWORD timeoutMs, DWORD& exitCode);
  bool running() const;
  // Ends the process by its handle, if it still runs.
  void terminate();

 private:
  void readOutput();

  orv::UniqueHandle process_;
  orv::UniqueHandle input_;
  orv::UniqueHandle output_;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> lines_;
  bool outputEnded_ = false;
};

}  // namespace ole_tests
