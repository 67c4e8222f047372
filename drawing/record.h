// A drawing kept as it was read: a Sink that stores every call it gets, compactly, and plays
// them again, in order and with the same arguments bit for bit, into another Sink. A session
// that reads a file to measure it keeps the reading this way, so that playing it needs no
// second parse.
//
//   drawing::Record record;
//   ... a reader draws into record ...
//   if (record.complete()) record.replay(target, between, error);
//
// Memory is bounded: the calls are held in memory up to `memoryBound` bytes, and beyond that
// go, a block at a time, to a temporary file of the system's temporary directory that the
// Record owns and removes when it is destroyed or cleared. A path whose points are all whole
// numbers of 32 bits takes a few bytes a point (deltas); any other point takes its two doubles.
//
// When the temporary file cannot be made or written, the Record stops storing (complete() is
// false, failure() says why) and the caller reads the file again instead. One thread; a Record
// is not copyable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geometry.h"
#include "sink.h"

namespace drawing {

class Record : public Sink {
 public:
  static constexpr std::size_t kDefaultMemoryBound = 256 * 1024;

  // `folder`: where the temporary file goes; empty, the system's temporary folder.
  explicit Record(std::size_t memoryBound = kDefaultMemoryBound, std::filesystem::path folder = {});
  ~Record() override;
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  void selectPen(int pen) override;
  void penWidth(double width) override;
  void polyline(std::span<const Point2> points) override;
  void dot(Point2 at) override;
  void newPage() override;
  void end() override;
  void warning(InputPlace where, std::string_view message) override;

  // Forgets every call and removes the temporary file: the Record is as new.
  void clear();

  // Every call since construction or clear() is stored.
  bool complete() const { return failure_.empty(); }
  // Why not (the temporary file's trouble); empty when complete.
  const std::string& failure() const { return failure_; }

  // Calls stored, and their size in bytes (in memory and in the file).
  std::uint64_t calls() const { return calls_; }
  std::uint64_t size() const { return spilled_ + used_; }
  // Whether part of the record is in the temporary file.
  bool spilled() const { return spilled_ > 0; }

  // Plays the stored calls into `sink`, in order. `between` (when given) runs every few
  // thousand calls with the bytes of the record played so far; when it returns false the
  // replay stops there and returns false. False with `error` when the record is not complete
  // or the temporary file cannot be read back. The record stays as it is: it can be replayed
  // again.
  bool replay(Sink& sink, const std::function<bool(std::uint64_t played)>& between,
              std::string& error);

 private:
  void finishCall();
  void spill();
  // `n` bytes of room at the end of the calls in memory (the buffer grows, never shrinks, until
  // clear()).
  std::uint8_t* room(std::size_t n);
  void putByte(std::uint8_t b) {
    *room(1) = b;
    ++used_;
  }
  void putVarint(std::uint64_t v);
  void putDouble(double v);
  // Decodes whole calls of `bytes` into `sink`; false when they do not decode (a damaged
  // temporary file), or when `between` stopped the replay (`stopped` set).
  bool play(std::span<const std::uint8_t> bytes, Sink& sink,
            const std::function<bool(std::uint64_t)>& between, std::uint64_t base, bool& stopped);

  std::size_t memoryBound_;
  std::filesystem::path folder_;
  std::vector<std::uint8_t> buffer_;  // calls not yet in the file: the first used_ bytes
  std::size_t used_ = 0;
  std::uint64_t calls_ = 0;
  std::uint64_t spilled_ = 0;  // bytes in the file, block headers left out
  std::string path_;           // of the temporary file, once made
  std::fstream file_;
  std::string failure_;
  std::vector<Point2> points_;  // a path being decoded
};

}  // namespace drawing
