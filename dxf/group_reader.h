// The group stream of a DXF file: bytes in, (group code, value) pairs out, for ASCII DXF (LF or
// CR LF line ends, codes padded with blanks, a byte-order mark) and binary DXF (the 22-byte
// sentinel, then one-byte codes (R12) or two-byte codes (R13 and later) and typed values).
//
// Fed in pieces split anywhere; keeps at most one group's bytes between pieces (a value longer
// than kMaxValueBytes is cut, with a warning). Nothing makes it fail: a line that is no group
// code is skipped with a warning (so that a file with an odd line out resynchronises), and a
// binary file that cannot be read on (an unknown code, a string without its end) stops with a
// warning. Groups and warnings go to the GroupHandler, on the caller's thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sink.h"

namespace dxf {

inline constexpr std::size_t kMaxValueBytes = 64 * 1024;
inline constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

struct Group {
  int code = 0;
  std::string text;     // the value as text (ASCII: the line without its blanks at either end)
  double number = 0.0;  // a binary file's numeric value (when binaryNumber)
  bool binaryNumber = false;
  std::uint64_t at = 0;  // ASCII: the line of the code; binary: the byte offset of the code

  // The value as a number: nullopt-like false when it is none (a warning is for the caller).
  bool real(double& out) const;
  bool integer(std::int64_t& out) const;
};

class GroupHandler {
 public:
  virtual ~GroupHandler() = default;
  virtual void group(const Group& g) = 0;
  virtual void groupWarning(drawing::InputPlace where, std::string_view message) = 0;
};

class GroupReader {
 public:
  explicit GroupReader(GroupHandler& handler) : handler_(handler) {}

  void feed(std::span<const std::uint8_t> bytes);
  // The end of the input: a group cut short is reported.
  void finish();

  bool binary() const { return binary_; }
  std::uint64_t bytesRead() const { return bytes_; }
  // The end of the input read so far, as a warning names it.
  drawing::InputPlace endPlace() const {
    return binary() ? drawing::InputPlace::byte(bytes_) : drawing::InputPlace::line(lineNumber_);
  }
  // Where `at` of a group is, as a warning names it.
  drawing::InputPlace place(std::uint64_t at) const {
    return binary() ? drawing::InputPlace::byte(at) : drawing::InputPlace::line(at);
  }

 private:
  enum class Mode { START, ASCII, BINARY_START, BINARY_SHORT, BINARY_LONG, STOPPED };

  void asciiBytes(const std::uint8_t* p, std::size_t n);
  void asciiLine();
  void binaryBytes();
  // Reads one binary group from buf_ at pos_; false when more bytes are needed.
  bool binaryGroup();

  GroupHandler& handler_;
  Mode mode_ = Mode::START;
  bool binary_ = false;
  std::uint64_t bytes_ = 0;
  std::string head_;  // the first bytes, until the format is known

  // ASCII
  std::string line_;
  bool lineCut_ = false;
  std::uint64_t lineNumber_ = 0;  // of the line in line_ (1 for the first)
  bool haveCode_ = false;
  Group pending_;

  // binary
  std::vector<std::uint8_t> buf_;
  std::size_t pos_ = 0;
  std::uint64_t bufStart_ = 0;  // file offset of buf_[0]
};

}  // namespace dxf
