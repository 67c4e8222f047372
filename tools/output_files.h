// Output files that appear whole or not at all. Each is written to a temporary file beside its
// target and renamed onto the target only when every one of them is complete, so that a failed
// run leaves no output behind and a file of an earlier run untouched.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace viewers {

// The most files that one run of a viewer writes (a page or a plot each).
inline constexpr std::size_t kMaxOutputFiles = 10000;

class OutputFiles {
 public:
  OutputFiles() = default;
  // Removes the temporary files of every output not committed.
  ~OutputFiles();
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // A stream to the temporary file of `target`, or null with `error` set. The stream belongs to
  // this object and stays valid until the next open(), commit() or the end of this object: only
  // one output is open at a time.
  std::ofstream* open(const std::filesystem::path& target, std::string& error);
  // Closes every output and renames each onto its target. False with `error` naming the file
  // when one of them could not be written or renamed; the temporary files are then removed.
  bool commit(std::string& error);

 private:
  struct Output {
    std::filesystem::path target;
    std::filesystem::path temporary;
    std::unique_ptr<std::ofstream> stream;
  };
  bool closeLast(std::string& error);
  void removeTemporaries();
  std::vector<Output> outputs_;
};

// True when `target` is the file `input` (the same file by another name included).
bool sameFile(const std::filesystem::path& target, const std::filesystem::path& input);

// The file of output `index` (from 0) of a run that names `out`: `out` itself for the first,
// then NAME-2.EXT, NAME-3.EXT, ... beside it.
std::filesystem::path numberedPath(const std::filesystem::path& out, std::size_t index);

// A path as UTF-8, for messages.
std::string displayPath(const std::filesystem::path& path);

}  // namespace viewers
