/*
 * Writes a set of files in two rounds: every output goes to a temporary first, then each temporary
 * is renamed onto its target. A failure in either round removes the temporaries that are left. It
 * also tells whether two paths mean one file.
 */
#include "run_outputs.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "display_text.h"
#include "file_replace.h"
#include "utf8_paths.h"

namespace orvhost {
namespace {

void removeAll(const std::vector<std::filesystem::path>& files) {
  for (const std::filesystem::path& file : files) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
}

}  // namespace

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  return orv::replaceFile(from, to);
}

bool writeRunOutputs(const std::vector<RunOutput>& outputs, std::string& error) {
  std::vector<std::filesystem::path> temporaries;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const RunOutput& output = outputs[i];
    const std::filesystem::path temporary = orv::temporaryBeside(pathFromUtf8(output.path), i);
    std::ofstream file(temporary, std::ios::binary);
    if (file) {
      // Recorded only once it is open, so the cleanup leaves alone what this run could not open.
      // After the loop temporaries[i] belongs to outputs[i], which the renames rely on.
      temporaries.push_back(temporary);
      file.write(static_cast<const char*>(output.data), static_cast<std::streamsize>(output.size));
      // Closing flushes the buffer, so a full disk may show only here; the check below has to come
      // after it.
      file.close();
    }
    if (!file) {
      error = "cannot write " + escapeForDisplay(output.path);
      removeAll(temporaries);
      return false;
    }
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (!replaceFile(temporaries[i], pathFromUtf8(outputs[i].path))) {
      error = "cannot write " + escapeForDisplay(outputs[i].path);
      removeAll(temporaries);
      return false;
    }
  }
  return true;
}

bool sameFile(const std::string& a, const std::string& b) {
  const std::filesystem::path pa = pathFromUtf8(a);
  const std::filesystem::path pb = pathFromUtf8(b);
  std::error_code ec;
  if (std::filesystem::equivalent(pa, pb, ec) && !ec) return true;
  std::error_code ea;
  std::error_code eb;
  // For files not yet there, the part of the path that exists is resolved and the rest normalized:
  // /tmp/x/../a and /tmp/a match when only /tmp exists.
  const std::filesystem::path ca = std::filesystem::weakly_canonical(pa, ea);
  const std::filesystem::path cb = std::filesystem::weakly_canonical(pb, eb);
  return !ea && !eb && ca == cb;
}

}  // namespace orvhost
