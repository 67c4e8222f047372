// A file that a run writes as it goes, whole or not at all: the bytes go to a temporary file
// beside the target, which commit() renames onto the target; a file that is never committed is
// removed, so a failed run leaves no output behind and a file of an earlier run as it was.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace orvhost {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the temporary file for `path`; false with `error` when it cannot be made.
  bool open(const std::string& path, std::string& error);
  // Appends bytes; false with `error` when they cannot be written.
  bool write(const void* data, std::size_t size, std::string& error);
  std::ostream& stream() { return out_; }
  // Closes the file and puts it in place of the target; false with `error` (the target is then
  // unchanged).
  bool commit(std::string& error);

 private:
  std::string path_;
  std::filesystem::path temporary_;
  // The stream's buffer: the bytes go to the file in blocks of kBufferSize (a journal is
  // written a few bytes a call).
  static constexpr std::size_t kBufferSize = 256 * 1024;
  std::unique_ptr<char[]> buffer_;
  std::ofstream out_;
  bool open_ = false;
};

}  // namespace orvhost
