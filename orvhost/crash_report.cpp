/*
 * Turns an unhandled Win32 exception into one line on standard error and then ends the process
 * with exit code 1. installCrashReport registers the filter, and setCrashContext keeps a fixed
 * static buffer up to date with what the host is doing. The filter joins that text with the
 * exception's name and the module and offset of the faulting address. On other platforms both
 * public functions do nothing.
 */
#include "crash_report.h"

#if defined(_WIN32)
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "utf8_paths.h"
#endif

namespace orvhost {

#if defined(_WIN32)
namespace {

// Written before the crash, read by the filter: no allocation is needed when it comes.
char gContext[512] = "starting";

const char* exceptionName(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
      return "access violation";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION:
      return "privileged instruction";
    case EXCEPTION_STACK_OVERFLOW:
      return "stack overflow";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "integer division by zero";
    case EXCEPTION_INT_OVERFLOW:
      return "integer overflow";
    case EXCEPTION_IN_PAGE_ERROR:
      return "in-page error";
    case EXCEPTION_DATATYPE_MISALIGNMENT:
      return "misaligned data";
    case EXCEPTION_BREAKPOINT:
      return "breakpoint";
    default:
      return "exception";
  }
}

LONG WINAPI reportCrash(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  const void* address = record->ExceptionAddress;
  // The module that holds the faulting address, and the offset in it.
  char where[300] = "an address in no module";
  HMODULE module = nullptr;
  // With the from-address flag the second argument is a location inside a module instead of its
  // name. The reference count stays as it was, so nothing has to be freed.
  if (GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &module) &&
      module != nullptr) {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    // Moves past each separator, so C:\a\b.dll ends as b.dll; when the path cannot be read, n is 0
    // and the name stays empty.
    const wchar_t* name = path;
    for (DWORD i = 0; i < n; ++i) {
      if (path[i] == L'\\' || path[i] == L'/') name = path + i + 1;
    }
    // One UTF-16 unit takes at most three bytes in UTF-8, so a full path still fits.
    char utf8[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_UTF8, /*dwFlags=*/0, name, -1, utf8, sizeof utf8,
                        /*lpDefaultChar=*/nullptr, /*lpUsedDefaultChar=*/nullptr);
    std::snprintf(where, sizeof where, "%s+0x%lX", utf8,
                  static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(address) -
                                             reinterpret_cast<ULONG_PTR>(module)));
  }
  char message[1200];
  // The buffer is larger than the longest where and gContext together with the fixed words, so
  // length is also the number of bytes to write.
  const int length = std::snprintf(
      message, sizeof message, "orvhost: the run crashed: %s (exception 0x%08lX) at %s, while %s\n",
      exceptionName(record->ExceptionCode), static_cast<unsigned long>(record->ExceptionCode),
      where, gContext);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, static_cast<DWORD>(length > 0 ? length : 0),
            &written, /*lpOverlapped=*/nullptr);
  TerminateProcess(GetCurrentProcess(), 1);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void installCrashReport() {
  // No dialog for a module that cannot be loaded or a drive that is not there.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(reportCrash);
}

void setCrashContext(const std::string& doing) {
  // One byte is held back for the terminator: a text of 600 bytes keeps its first 511.
  const std::size_t room = sizeof gContext - 1;
  const std::size_t n = doing.size() < room ? doing.size() : room;
  std::memcpy(gContext, doing.data(), n);
  gContext[n] = '\0';
}

#else

void installCrashReport() {}

void setCrashContext(const std::string&) {}

#endif

}  // namespace orvhost
