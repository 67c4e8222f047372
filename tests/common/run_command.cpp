/*
 * Runs a child process with its standard streams redirected to two pipes, one for input and one
 * shared by output and error, and collects what it prints until it ends or the time limit passes.
 * The Win32 and POSIX halves implement the same two functions, and the preprocessor picks one. In
 * both, the parent closes its copies of the child's pipe ends once the child is started, because a
 * pipe reports its end only when no write end is left open.
 */
#include "run_command.h"

#if defined(_WIN32)
#include <windows.h>

#include <memory>
#include <thread>
#else
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#endif

namespace testing_run {

#if defined(_WIN32)
namespace {

// Win32 marks a missing handle by null or by INVALID_HANDLE_VALUE; unique_ptr itself skips only
// null.
struct HandleCloser {
  void operator()(HANDLE h) const {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};
using Handle = std::unique_ptr<void, HandleCloser>;

std::wstring wide(const std::string& text) {
  // MultiByteToWideChar fails on a length of zero, so empty text is answered here.
  if (text.empty()) return std::wstring();
  // The first call only measures. The length is passed explicitly, so n counts no terminator.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), w.data(), n);
  return w;
}

// One argument quoted so that the C runtime's parser gives it back as it is.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  // Backslashes are held back until the next character is known, since they are special only
  // before a quote. There they are doubled, plus one to escape the quote: a\"b becomes "a\\\"b".
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"')
      out.append(2 * backslashes + 1, L'\\');
    else
      out.append(backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  out += L'"';
  return out;
}

}  // namespace

std::string programFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  // Keeps the separator. With none found, npos + 1 wraps to 0 and the folder becomes empty.
  folder.erase(folder.find_last_of(L"\\/") + 1);
  const int length = WideCharToMultiByte(CP_UTF8, 0, folder.data(), static_cast<int>(folder.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, folder.data(), static_cast<int>(folder.size()), utf8.data(),
                      length, nullptr, nullptr);
  return utf8;
}

Result run(const std::string& program, const std::vector<std::string>& args,
           const std::string& input, unsigned timeoutMs) {
  Result result;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, /*lpSecurityDescriptor=*/nullptr,
                                 /*bInheritHandle=*/TRUE};
  HANDLE raw[4] = {};
  if (!CreatePipe(&raw[0], &raw[1], &inherit, 0) || !CreatePipe(&raw[2], &raw[3], &inherit, 0)) {
    result.error = "CreatePipe failed: " + std::to_string(GetLastError());
    return result;
  }
  Handle childInput(raw[0]), inputEnd(raw[1]), outputEnd(raw[2]), childOutput(raw[3]);
  // The child must not inherit the parent's ends: holding a write end of its own input, it would
  // never see end of file.
  SetHandleInformation(inputEnd.get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outputEnd.get(), HANDLE_FLAG_INHERIT, 0);
  std::wstring commandLine = quoted(wide(program));
  for (const std::string& arg : args) commandLine += L" " + quoted(wide(arg));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput.get();
  startup.hStdOutput = childOutput.get();
  startup.hStdError = childOutput.get();
  PROCESS_INFORMATION info = {};
  // With no application name, the program is taken from the first quoted part of the command line,
  // which must be a writable buffer.
  const BOOL started = CreateProcessW(
      /*lpApplicationName=*/nullptr, commandLine.data(), /*lpProcessAttributes=*/nullptr,
      /*lpThreadAttributes=*/nullptr, /*bInheritHandles=*/TRUE, /*dwCreationFlags=*/0,
      /*lpEnvironment=*/nullptr, /*lpCurrentDirectory=*/nullptr, &startup, &info);
  if (!started) {
    result.error = "CreateProcess failed: " + std::to_string(GetLastError());
    return result;
  }
  Handle process(info.hProcess);
  Handle thread(info.hThread);
  // While the parent still held the child's output end, ReadFile in the reader would never report
  // the end of the pipe.
  childInput.reset();
  childOutput.reset();
  result.started = true;
  // The output is read on a thread of its own, so that a child that writes much never waits.
  std::thread reader([&result, &outputEnd] {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(outputEnd.get(), buffer, sizeof buffer, &n, /*lpOverlapped=*/nullptr) &&
           n > 0) {
      result.output.append(buffer, n);
    }
  });
  DWORD written = 0;
  if (!input.empty()) {
    WriteFile(inputEnd.get(), input.data(), static_cast<DWORD>(input.size()), &written,
              /*lpOverlapped=*/nullptr);
  }
  inputEnd.reset();
  if (WaitForSingleObject(process.get(), timeoutMs) != WAIT_OBJECT_0) {
    result.timedOut = true;
    TerminateProcess(process.get(), 255);
    // TerminateProcess only requests the end, so this waits for it, up to 10 s. exitCode stays -1.
    WaitForSingleObject(process.get(), 10000);
  } else {
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    result.exitCode = static_cast<int>(code);
  }
  // The reader appends to result.output through a reference, so it must finish before result is
  // returned.
  reader.join();
  return result;
}

#else

std::string programFolder() {
  char path[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink adds no terminator, so its count sets the length; a failure gives an empty folder.
  std::string folder(path, n > 0 ? static_cast<std::size_t>(n) : 0);
  folder.erase(folder.find_last_of('/') + 1);
  return folder;
}

Result run(const std::string& program, const std::vector<std::string>& args,
           const std::string& input, unsigned timeoutMs) {
  Result result;
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) {
    result.error = std::string("pipe failed: ") + std::strerror(errno);
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // _exit skips the flushing of stdio buffers copied from the parent. A program that cannot be
    // executed therefore shows as started, with exit code 127.
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  if (pid < 0) {
    close(in[1]);
    close(out[0]);
    result.error = std::string("fork failed: ") + std::strerror(errno);
    return result;
  }
  result.started = true;
  // Small inputs: they fit the pipe.
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
    result.error = "cannot write the input";
  }
  close(in[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Recomputed on each pass, so a child that keeps writing cannot extend the limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd p = {out[0], POLLIN, 0};
    // A timeout or an error goes back to the deadline check, which decides whether to stop.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code, so exitCode stays -1.
  if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

#endif

}  // namespace testing_run
