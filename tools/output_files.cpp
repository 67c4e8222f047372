/*
 * Collects outputs as temporary files and moves them onto their targets in commit(). Each open()
 * first closes the stream before it, so only the last entry of outputs_ can have one. commit()
 * empties the list on success and on failure, and the destructor clears whatever was never
 * committed.
 */
#include "output_files.h"

#include <system_error>

#include "file_replace.h"

namespace viewers {

OutputFiles::~OutputFiles() {
  removeTemporaries();
}

void OutputFiles::removeTemporaries() {
  for (Output& output : outputs_) {
    // The stream goes first, as some platforms refuse to delete an open file. The error code
    // overload keeps a failed removal from throwing, since the destructor comes through here.
    output.stream.reset();
    std::error_code ec;
    std::filesystem::remove(output.temporary, ec);
  }
  outputs_.clear();
}

bool OutputFiles::closeLast(std::string& error) {
  if (outputs_.empty() || !outputs_.back().stream) return true;
  Output& last = outputs_.back();
  // Closing flushes the buffer, so a full disk may show only now; the stream's state is therefore
  // tested after close().
  last.stream->close();
  const bool ok = static_cast<bool>(*last.stream);
  last.stream.reset();
  if (!ok) error = "cannot write " + displayPath(last.target);
  return ok;
}

std::ofstream* OutputFiles::open(const std::filesystem::path& target, std::string& error) {
  if (!closeLast(error)) return nullptr;
  Output output;
  output.target = target;
  output.temporary = orv::temporaryBeside(target, outputs_.size());
  output.stream = std::make_unique<std::ofstream>(output.temporary, std::ios::binary);
  if (!*output.stream) {
    error = "cannot write " + displayPath(target);
    return nullptr;
  }
  outputs_.push_back(std::move(output));
  return outputs_.back().stream.get();
}

bool OutputFiles::commit(std::string& error) {
  if (!closeLast(error)) {
    removeTemporaries();
    return false;
  }
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    if (!orv::replaceFile(outputs_[i].temporary, outputs_[i].target)) {
      error = "cannot write " + displayPath(outputs_[i].target);
      // The first i outputs have already been renamed and have no temporary left, so only the rest
      // are removed.
      outputs_.erase(outputs_.begin(), outputs_.begin() + static_cast<std::ptrdiff_t>(i));
      removeTemporaries();
      return false;
    }
  }
  outputs_.clear();
  return true;
}

bool sameFile(const std::filesystem::path& target, const std::filesystem::path& input) {
  std::error_code ec;
  // A path that cannot be examined, such as a target that does not exist yet, counts as a
  // different file.
  return std::filesystem::equivalent(target, input, ec) && !ec;
}

std::filesystem::path numberedPath(const std::filesystem::path& out, std::size_t index) {
  if (index == 0) return out;
  std::filesystem::path numbered = out;
  const std::filesystem::path extension = out.extension();
  // For plot.png and index 1 the name becomes plot, then plot-2, then plot-2.png.
  numbered.replace_filename(out.stem());
  numbered += "-" + std::to_string(index + 1);
  numbered += extension;
  return numbered;
}

std::string displayPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace viewers
