#include "run_outputs.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "display_text.h"
#include "utf8_paths.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace orvhost {
namespace {

unsigned long processId() {
#if defined(_WIN32)
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

void removeAll(const std::vector<std::filesystem::path>& files) {
  for (const std::filesystem::path& file : files) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
}

}  // namespace

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(_WIN32)
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  return !ec;
#endif
}

bool writeRunOutputs(const std::vector<RunOutput>& outputs, std::string& error) {
  std::vector<std::filesystem::path> temporaries;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const RunOutput& output = outputs[i];
    std::filesystem::path temporary = pathFromUtf8(output.path);
    temporary += "." + std::to_string(processId()) + "-" + std::to_string(i) + ".part";
    std::ofstream file(temporary, std::ios::binary);
    if (file) {
      temporaries.push_back(temporary);
      file.write(static_cast<const char*>(output.data), static_cast<std::streamsize>(output.size));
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
  const std::filesystem::path ca = std::filesystem::weakly_canonical(pa, ea);
  const std::filesystem::path cb = std::filesystem::weakly_canonical(pb, eb);
  return !ea && !eb && ca == cb;
}

}  // namespace orvhost
