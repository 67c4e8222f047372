// Writing a file whole: outputs are written to a temporary file beside their target, named
// after the process, and renamed onto the target only when they are complete, so that a reader
// never sees half a file and a failed run leaves an earlier file as it was. Shared by the
// stand-in host program and the viewers; header only.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace orv {

// The current process's id, to make temporary names that no other process uses.
inline unsigned long processId() {
#if defined(_WIN32)
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// The temporary file beside `target` for the output numbered `index` of this process.
inline std::filesystem::path temporaryBeside(const std::filesystem::path& target,
                                             std::size_t index) {
  std::filesystem::path temporary = target;
  temporary += "." + std::to_string(processId()) + "-" + std::to_string(index) + ".part";
  return temporary;
}

// Renames `from` onto `to`, replacing a file that is there. Returns false when it cannot.
inline bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(_WIN32)
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  return !ec;
#endif
}

}  // namespace orv
