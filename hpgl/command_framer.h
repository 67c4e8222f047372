// The framer: splits a byte stream into HP-GL commands, their parameters and their text, and
// steps over what wraps them (PJL lines, PCL escape sequences with their binary data, device-
// control sequences, NUL padding). Push-driven: the input may come in pieces of any size,
// split anywhere; the framer keeps only a small fixed state between pieces (and one label
// piece of at most kMaxLabelPiece bytes).
//
// Languages of the stream:
// - HP-GL: commands. This is where a stream starts, and where ESC % n B, an
//   "@PJL ENTER LANGUAGE=HPGL..." line, or plain data after a UEL lead.
// - PCL: after ESC % n A or "@PJL ENTER LANGUAGE=PCL": only escape sequences are read; text
//   is skipped, and a form feed ends the page.
// - PJL: after a UEL (ESC % -12345 X): "@PJL" lines are read up to their line feed.
// - Other (a PJL ENTER of another language): everything is skipped up to the next UEL.
// ESC E and UEL end the job so far (FrameHandler::jobBoundary) in every language; ESC % n B
// and the PCL page-setting commands are told too, for the pages of a PCL job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "drawing_names.h"

namespace hpgl {

// A two-letter mnemonic, upper case: ('P' << 8) | 'A' for PA.
using Mnemonic = std::uint16_t;
constexpr Mnemonic mnemonic(char a, char b) {
  return static_cast<Mnemonic>((static_cast<unsigned char>(a) << 8) |
                               static_cast<unsigned char>(b));
}

// How a command's parameters are written.
enum class Syntax {
  NUMBERS,        // numbers separated by commas, blanks or signs; "quoted strings" skipped
  LABEL_TEXT,     // text up to the label terminator (LB, BL, WD)
  ONE_CHARACTER,  // one character, then numbers (DT, SM); ';' right away means none
  ENCODED,        // encoded polyline bytes up to ';' (PE)
};

// The wrapper's events that bear on jobs and pages.
enum class JobBoundary {
  PRINTER_RESET,  // ESC E
  END_OF_JOB,     // UEL
  FORM_FEED,      // a form feed in PCL text
  PAGE_SETTING,   // PCL page size, paper source, page length or orientation: ESC & l # A, H, P, O
  HPGL_FROM_PCL,  // ESC % n B: HP-GL/2 entered from PCL
};

// What the framer found, in stream order. Offsets are byte offsets from the start of the input.
class FrameHandler {
 public:
  virtual ~FrameHandler() = default;
  // A command starts; the answer says how its parameters are written.
  virtual Syntax beginCommand(Mnemonic name, std::uint64_t offset) = 0;
  // One numeric parameter of the current command, as written (not range-checked).
  virtual void number(double value, std::uint64_t offset) = 0;
  // Text of the current command: the character of DT or SM, or a piece of label text.
  // `complete` is false for a piece of a label that goes on.
  virtual void text(std::string_view bytes, bool complete, std::uint64_t offset) = 0;
  // One byte of an encoded polyline.
  virtual void encodedByte(std::uint8_t byte, std::uint64_t offset) = 0;
  // The current command ends: at its ';', at the next command, at an escape sequence or at
  // the end of the input (`terminated` tells a ';' apart from the others).
  virtual void endCommand(std::uint64_t offset, bool terminated) = 0;
  // The label terminator in force now (DT), asked when label text starts.
  virtual char labelTerminator() const = 0;
  // ESC E, UEL, a PCL form feed, a PCL page-setting command or ESC % n B.
  virtual void jobBoundary(JobBoundary kind, std::uint64_t offset) = 0;
  // Bytes that belong to no command and are not a known wrapper, stepped over.
  virtual void strayByte(std::uint8_t byte, std::uint64_t offset) = 0;
  virtual void warning(std::uint64_t offset, std::string message) = 0;
};

class CommandFramer {
 public:
  explicit CommandFramer(FrameHandler& handler) : handler_(handler) {}

  // Frames the next piece of the input.
  void feed(std::span<const std::uint8_t> bytes);
  // The end of the input: ends what is open (warning about what was cut short).
  void finish();

  std::uint64_t offset() const { return offset_; }
  // Bytes the framer holds between calls (its label piece).
  std::size_t retainedBytes() const {
    return label_.capacity() + pclValue_.capacity() + pjlLine_.capacity();
  }

  // Counters of the wrappers stepped over, for the summary.
  struct Wrappers {
    std::uint64_t pjlLines = 0;
    std::uint64_t pclEscapes = 0;
    std::uint64_t pclDataBytes = 0;  // binary data of PCL escapes (raster, fonts, ...)
    std::uint64_t pclTextBytes = 0;
    std::uint64_t deviceControls = 0;  // ESC . sequences
    std::uint64_t otherLanguageBytes = 0;
    std::uint64_t nulBytes = 0;
  };
  const Wrappers& wrappers() const { return wrappers_; }

 private:
  enum class Language { HPGL, PCL, PJL, OTHER };
  enum class State {
    GROUND,          // between commands
    MNEMONIC,        // one letter of a mnemonic seen
    PARAMETERS,      // numbers of a command
    QUOTED,          // a "string" among the parameters
    LABEL,           // label text
    ONE_CHARACTER,   // waiting for the character of DT / SM
    ENCODED,         // PE data
    ESCAPE,          // ESC seen
    DEVICE_CONTROL,  // ESC . seen: waiting for its letter
    DEVICE_CONTROL_PARAMETERS,
    PCL_GROUP,  // ESC and a parameterised character seen: group character or value next
    PCL_VALUE,  // value field and parameter characters
    PCL_DATA,   // binary data of a PCL escape
    PJL_LINE,   // inside an @PJL line
  };

  void step(std::uint8_t byte);
  void ground(std::uint8_t byte);
  void parameters(std::uint8_t byte);
  void digit(std::uint8_t byte);
  void label(std::uint8_t byte);
  void escape(std::uint8_t byte);
  void pclGroup(std::uint8_t byte);
  void pclValue(std::uint8_t byte);
  void pjlLine(std::uint8_t byte);
  void startCommand(char second);
  void endNumber();
  void endCommand(bool terminated);
  void flushLabel(bool complete);
  void endPclEscape(char parameter);

  FrameHandler& handler_;
  std::uint64_t offset_ = 0;  // of the byte being framed
  Language language_ = Language::HPGL;
  State state_ = State::GROUND;
  bool inCommand_ = false;
  char firstLetter_ = 0;
  std::uint64_t mnemonicOffset_ = 0;
  Syntax syntax_ = Syntax::NUMBERS;

  // The number being read.
  bool numberOpen_ = false;
  bool numberNegative_ = false;
  bool numberPoint_ = false;
  bool numberDigits_ = false;
  std::uint64_t mantissa_ = 0;
  int mantissaDigits_ = 0;
  int scale10_ = 0;  // the value is mantissa_ x 10^scale10_
  std::uint64_t numberOffset_ = 0;

  // Label text.
  std::string label_;
  char terminator_ = '\x03';
  std::uint64_t labelOffset_ = 0;

  std::uint64_t quoteOffset_ = 0;  // of the '"' that opened a string

  // The PCL escape being read.
  char pclCharacter_ = 0;
  char pclGroup_ = 0;
  std::string pclValue_;  // at most a few characters
  std::uint64_t pclDataLeft_ = 0;
  std::uint64_t escapeOffset_ = 0;

  // The PJL line being read (only its start is kept).
  std::string pjlLine_;

  Wrappers wrappers_;
};

}  // namespace hpgl
