// A reader of a byte sequence that may be far larger than the memory it may take: bytes in
// memory, or a file read through a window of a fixed size. The viewers read their input through
// it, so that their memory stays bounded whatever the input holds.
//
// Offsets count from the first byte. A read past the end gives nothing and changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace viewers {

class ByteReader {
 public:
  // An empty sequence, until open() succeeds.
  ByteReader() = default;
  // Reads the `size` bytes at `data`, which must stay valid while the reader is used.
  ByteReader(const std::uint8_t* data, std::size_t size);
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  // Reads the file at `path` (any characters) from its first byte. False with `error` saying
  // why not (no such file, a folder, a file that cannot be read); the reader is then empty.
  bool open(const std::filesystem::path& path, std::string& error);

  std::uint64_t size() const { return size_; }
  std::uint64_t offset() const { return offset_; }
  std::uint64_t remaining() const { return size_ - offset_; }
  bool atEnd() const { return offset_ >= size_; }

  // The byte at the offset, and with next() the offset moves past it. False at the end, or when
  // the file could not be read there (failed() then tells).
  bool peek(std::uint8_t& byte);
  bool next(std::uint8_t& byte);
  // Copies the next `count` bytes to `out` and moves past them; false (taking nothing) when
  // fewer remain.
  bool read(std::uint8_t* out, std::size_t count);
  // Moves by `count` bytes, at most to the end.
  void skip(std::uint64_t count);
  // Moves to `offset`, at most to the end.
  void seek(std::uint64_t offset);

  // A file read that failed (the file shrank, a device error): the reader then seems to end.
  bool failed() const { return failed_; }

 private:
  bool fill();

  // In memory: the whole sequence. From a file: a window of the file.
  const std::uint8_t* memory_ = nullptr;
  std::ifstream file_;
  std::vector<std::uint8_t> window_;
  std::uint64_t windowStart_ = 0;
  std::size_t windowSize_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t offset_ = 0;
  bool failed_ = false;
};

}  // namespace viewers
