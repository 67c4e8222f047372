/*
 * Runs a child program with its standard input and output on pipes, so that a test can talk to it
 * line by line. After start() a thread of its own cuts the output into lines and queues them;
 * readLine() and readAll() take them from that queue with a time limit. The mutex guards the queue
 * and the end-of-output flag, and the condition variable wakes readers when either changes.
 * Destroying the object closes the input, waits for the child and joins the thread.
 */
#include "child_process.h"

#include <chrono>

namespace ole_tests {
namespace {

constexpr DWORD kExitWaitMs = 10000;

}  // namespace

// The result keeps its last slash, so a file name can be appended directly. It is empty if the
// path has no slash.
std::string programFolder() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  const std::size_t slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

// Closing the input first lets a child that reads to the end of its input leave by itself; it is
// terminated only if it is still there after the wait.
ChildProcess::~ChildProcess() {
  closeInput();
  DWORD exitCode = 0;
  if (process_ && !waitForExit(kExitWaitMs, exitCode)) terminate();
  if (process_) WaitForSingleObject(process_.get(), kExitWaitMs);
  // The output ends when the process has gone; the reader then returns. The handles close after.
  if (reader_.joinable()) reader_.join();
}

// Call it once per object: assigning to reader_ while it holds a running thread would end the
// whole program.
bool ChildProcess::start(const std::string& commandLine, std::string& error) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, /*lpSecurityDescriptor=*/nullptr,
                                 /*bInheritHandle=*/TRUE};
  // The child's ends are closed here once the child has them (or could not be started).
  orv::UniqueHandle childInput;
  orv::UniqueHandle childOutput;
  if (!CreatePipe(childInput.put(), input_.put(), &inherit, 0) ||
      !CreatePipe(output_.put(), childOutput.put(), &inherit, 0)) {
    error = "CreatePipe failed: " + std::to_string(GetLastError());
    return false;
  }
  // Only the child's ends are inherited, so that a sibling never holds this child's pipes.
  SetHandleInformation(input_.get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(output_.get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput.get();
  startup.hStdOutput = childOutput.get();
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info = {};
  // CreateProcessA takes a writable buffer, and commandLine is const.
  std::string line = commandLine;
  const BOOL started = CreateProcessA(/*lpApplicationName=*/nullptr, line.data(), nullptr, nullptr,
                                      /*bInheritHandles=*/TRUE, /*dwCreationFlags=*/0, nullptr,
                                      nullptr, &startup, &info);
  // Read before the handles are closed, as closing them may overwrite the error code.
  const DWORD startError = GetLastError();
  childInput.reset();
  // While this process holds a write end of the output pipe, ReadFile never reports the end, and
  // the reader thread would wait forever.
  childOutput.reset();
  if (!started) {
    error = "CreateProcess failed (" + std::to_string(startError) + "): " + commandLine;
    return false;
  }
  const orv::UniqueHandle primaryThread(info.hThread);  // not needed: closed on return
  process_.reset(info.hProcess);
  reader_ = std::thread([this] { readOutput(); });
  return true;
}

// Text without a line end waits in pending across reads: "ab\r\nc" and then "d\n" give "ab" and
// "cd". A \r is dropped when its \n arrives, even if the two came in separate reads.
void ChildProcess::readOutput() {
  std::string pending;
  char buffer[512];
  DWORD got = 0;
  // The read may block for long, so it happens outside the lock. It fails once the write ends are
  // closed, which ends the loop.
  while (ReadFile(output_.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (DWORD i = 0; i < got; ++i) {
      if (buffer[i] == '\n') {
        if (!pending.empty() && pending.back() == '\r') pending.pop_back();
        lines_.push_back(pending);
        pending.clear();
      } else {
        pending += buffer[i];
      }
    }
    changed_.notify_all();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // A last line without a line end still counts.
  if (!pending.empty()) lines_.push_back(pending);
  outputEnded_ = true;
  changed_.notify_all();
}

// False once the input is closed, or if the pipe did not take the whole line.
bool ChildProcess::writeLine(const std::string& line) {
  if (!input_) return false;
  const std::string text = line + "\n";
  DWORD written = 0;
  return WriteFile(input_.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

void ChildProcess::closeInput() {
  input_.reset();
}

// Lines queued before the output ended can still be read. False means that time ran out, or that
// the output ended and the queue is empty.
bool ChildProcess::readLine(std::string& line, DWORD timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                    [this] { return !lines_.empty() || outputEnded_; });
  if (lines_.empty()) return false;
  line = lines_.front();
  lines_.pop_front();
  return true;
}

// On a timeout this returns the lines so far; later ones stay for the next call.
std::deque<std::string> ChildProcess::readAll(DWORD timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return outputEnded_; });
  std::deque<std::string> all;
  all.swap(lines_);
  return all;
}

// exitCode is left as it was when the child has not ended in time.
bool ChildProcess::waitForExit(DWORD timeoutMs, DWORD& exitCode) {
  if (!process_ || WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0) {
    return false;
  }
  return GetExitCodeProcess(process_.get(), &exitCode) != 0;
}

// A wait of zero only asks for the state and returns at once.
bool ChildProcess::running() const {
  return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

void ChildProcess::terminate() {
  if (running()) TerminateProcess(process_.get(), 0xDEAD);
}

}  // namespace ole_tests
