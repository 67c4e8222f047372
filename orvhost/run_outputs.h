// The files a run writes (the plot output and the trace), written whole or not at all: each goes
// to a temporary file beside its target and is renamed onto the target only when all of them are
// written, so a failed run leaves no output behind and a file of an earlier run untouched.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace orvhost {

struct RunOutput {
  std::string path;  // UTF-8
  const void* data;
  std::size_t size;
};

// Writes every output; false with `error` naming the file that could not be written (no target
// is then changed, unless a later rename fails after an earlier one succeeded).
bool writeRunOutputs(const std::vector<RunOutput>& outputs, std::string& error);

// Puts the file `from` in place of `to`, replacing what `to` held; false when that fails.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// True when the two paths name the same file: the same existing file (by any name), or, for a
// file not yet there, the same absolute path.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace orvhost
