/*
 * Reads bytes from either a memory block or a file, with the same calls for both. Reading goes
 * through fill, which for a file loads a window of up to 64 KiB starting at offset_ and for memory
 * has nothing to load. Moving the offset does no I/O; the next read reloads the window if the
 * offset has left it.
 */
#include "byte_reader.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace viewers {
namespace {

constexpr std::size_t kWindowBytes = 64 * 1024;

}  // namespace

ByteReader::ByteReader(const std::uint8_t* data, std::size_t size)
    : memory_(data), size_(data == nullptr ? 0 : size) {}

bool ByteReader::open(const std::filesystem::path& path, std::string& error) {
  memory_ = nullptr;
  file_ = std::ifstream();
  windowSize_ = 0;
  windowStart_ = 0;
  size_ = 0;
  offset_ = 0;
  failed_ = false;
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) {
    error = "no such file";
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    error = "a folder, not a file";
    return false;
  }
  file_.open(path, std::ios::binary);
  if (!file_) {
    error = "cannot be opened for reading";
    return false;
  }
  file_.seekg(0, std::ios::end);
  const std::streamoff end = file_.tellg();
  file_.seekg(0, std::ios::beg);
  if (end < 0 || !file_) {
    // Not a file of a known size (a device, a pipe): not something to view.
    error = "not a file of a known size";
    file_ = std::ifstream();
    return false;
  }
  size_ = static_cast<std::uint64_t>(end);
  window_.resize(kWindowBytes);
  return true;
}

// Makes the window hold the byte at offset_; false at the end or on a failed read.
bool ByteReader::fill() {
  if (offset_ >= size_ || failed_) return false;
  if (memory_ != nullptr) return true;
  if (offset_ >= windowStart_ && offset_ < windowStart_ + windowSize_) return true;
  // The window is marked empty before the read, so a failed one leaves no stale bytes to be taken
  // for current.
  windowStart_ = offset_;
  windowSize_ = 0;
  // A short read sets failbit, and seekg does nothing while that is set.
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(offset_), std::ios::beg);
  // In a file of 100,000 bytes read front to back, the second window asks for 34,464 bytes, not
  // 65,536.
  const auto wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(kWindowBytes, size_ - offset_));
  file_.read(reinterpret_cast<char*>(window_.data()), static_cast<std::streamsize>(wanted));
  windowSize_ = static_cast<std::size_t>(file_.gcount());
  if (windowSize_ == 0) {
    // The end is pulled back to the failed offset, and failed_ makes later fills fail at once
    // until open resets it.
    failed_ = true;
    size_ = offset_;
    return false;
  }
  return true;
}

bool ByteReader::peek(std::uint8_t& byte) {
  if (!fill()) return false;
  byte = memory_ != nullptr ? memory_[offset_] : window_[offset_ - windowStart_];
  return true;
}

bool ByteReader::next(std::uint8_t& byte) {
  if (!peek(byte)) return false;
  ++offset_;
  return true;
}

bool ByteReader::read(std::uint8_t* out, std::size_t count) {
  if (remaining() < count) return false;
  const std::uint64_t start = offset_;
  std::size_t done = 0;
  while (done < count) {
    if (!fill()) {
      // The offset goes back to where it was, though `out` may already hold some of the bytes.
      offset_ = start;
      return false;
    }
    const std::uint8_t* from =
        memory_ != nullptr ? memory_ + offset_ : window_.data() + (offset_ - windowStart_);
    const std::uint64_t inWindow =
        memory_ != nullptr ? size_ - offset_ : windowStart_ + windowSize_ - offset_;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(inWindow, count - done));
    std::memcpy(out + done, from, n);
    done += n;
    offset_ += n;
  }
  return true;
}

void ByteReader::skip(std::uint64_t count) {
  // Clamped before adding, so a huge count cannot wrap the offset.
  offset_ += std::min(count, remaining());
}

void ByteReader::seek(std::uint64_t offset) {
  offset_ = std::min(offset, size_);
}

}  // namespace viewers
