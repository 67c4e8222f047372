#include "output_file.h"

namespace orvhost {

OutputFile::~OutputFile() {
  if (!open_) return;
  out_.close();
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

bool OutputFile::open(const std::string& path, std::string& error) {
  path_ = path;
  const std::filesystem::path target(path);
  temporary_ = target;
  temporary_ += ".orvhost-partial";
  out_.open(temporary_, std::ios::binary | std::ios::trunc);
  if (!out_) {
    error = "cannot write " + path;
    return false;
  }
  open_ = true;
  return true;
}

bool OutputFile::write(const void* data, std::size_t size, std::string& error) {
  if (size > 0) out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (out_) return true;
  error = "cannot write " + path_;
  return false;
}

bool OutputFile::commit(std::string& error) {
  out_.close();
  std::error_code renameError;
  if (out_) {
    std::filesystem::rename(temporary_, std::filesystem::path(path_), renameError);
    if (!renameError) {
      open_ = false;
      return true;
    }
  }
  error = "cannot write " + path_;
  return false;
}

}  // namespace orvhost
