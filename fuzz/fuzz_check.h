// Checks of the fuzz targets: a check that fails prints what was found and aborts, which
// libFuzzer reports as a crash and saves the input that caused it.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace fuzzcheck {

// Aborts with "check failed: " and the printf-style message unless `ok`. The message should name
// the value received and the value expected.
[[gnu::format(printf, 2, 3)]] inline void require(bool ok, const char* format, ...) {
  if (ok) return;
  std::fputs("check failed: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::abort();
}

}  // namespace fuzzcheck
