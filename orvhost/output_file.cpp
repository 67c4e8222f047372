#include "output_file.h"

#include "display_text.h"
#include "run_outputs.h"
#include "utf8_paths.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace orvhost {

OutputFile::~OutputFile() {
  if (!open_) return;
  out_.close();
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

bool OutputFile::open(const std::string& path, std::string& error) {
  path_ = path;
#if defined(_WIN32)
  const unsigned long process = GetCurrentProcessId();
#else
  const unsigned long process = static_cast<unsigned long>(getpid());
#endif
  temporary_ = pathFromUtf8(path);
  temporary_ += "." + std::to_string(process) + ".part";
  // Set before the file is opened, as the stream takes it only then; not cleared, and only the
  // pages written are touched.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  out_.rdbuf()->pubsetbuf(buffer_.get(), static_cast<std::streamsize>(kBufferSize));
  out_.open(temporary_, std::ios::binary | std::ios::trunc);
  if (!out_) {
    error = "cannot write " + escapeForDisplay(path);
    return false;
  }
  open_ = true;
  return true;
}

bool OutputFile::write(const void* data, std::size_t size, std::string& error) {
  if (size > 0) out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (out_) return true;
  error = "cannot write " + escapeForDisplay(path_);
  return false;
}

bool OutputFile::commit(std::string& error) {
  out_.close();
  // close() flushes the last buffered bytes, so a full disk may show only here.
  if (out_) {
    if (replaceFile(temporary_, pathFromUtf8(path_))) {
      open_ = false;
      return true;
    }
  }
  error = "cannot write " + escapeForDisplay(path_);
  return false;
}

}  // namespace orvhost
