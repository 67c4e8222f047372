#include "command_framer.h"

#include <cmath>
#include <cstdlib>

namespace hpgl {
namespace {

constexpr std::uint8_t ESC = 0x1B;
constexpr std::uint8_t FORM_FEED = 0x0C;
// The largest 18-digit mantissa, 10^18 - 1, fits in 64 bits.
constexpr int kMaxMantissaDigits = 18;
constexpr int kMaxScale10 = 400;          // beyond this the value is infinite anyway
constexpr std::size_t kMaxPclValue = 32;  // characters of one PCL value field
constexpr std::size_t kMaxPjlLineKept = 200;

bool isLetter(std::uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}
bool isDigit(std::uint8_t b) {
  return b >= '0' && b <= '9';
}
char upper(std::uint8_t b) {
  return static_cast<char>(b >= 'a' && b <= 'z' ? b - 32 : b);
}

// The language that an "@PJL ENTER LANGUAGE=..." line names, if the line is one.
enum class Entered { NONE, HPGL, PCL, OTHER };
// Blanks are removed and letters raised first, so "@PJL enter language = pcl" compares as
// "@PJLENTERLANGUAGE=PCL". Dropping the carriage return matters for the exact names below, which a
// CR LF line end would otherwise spoil.
Entered enteredLanguage(const std::string& line) {
  std::string s;
  for (char c : line) {
    if (c != ' ' && c != '\t' && c != '\r') s += upper(static_cast<std::uint8_t>(c));
  }
  const std::string prefix = "@PJLENTERLANGUAGE=";
  if (s.compare(0, prefix.size(), prefix) != 0) return Entered::NONE;
  const std::string name = s.substr(prefix.size());
  if (name.rfind("HPGL", 0) == 0 || name.rfind("HP-GL", 0) == 0) return Entered::HPGL;
  // PCL names must match in full: "PCLXL" is another language, while "HPGL2" passes the prefix
  // test above.
  if (name == "PCL" || name == "PCL5" || name == "PCL5C" || name == "PCL5E" || name == "RTL" ||
      name == "HPRTL") {
    return Entered::PCL;
  }
  return Entered::OTHER;
}

}  // namespace

void CommandFramer::feed(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (state_ == State::PCL_DATA) {
      // Binary data: skipped in one go.
      const std::uint64_t room = bytes.size() - i;
      const std::uint64_t n = pclDataLeft_ < room ? pclDataLeft_ : room;
      pclDataLeft_ -= n;
      wrappers_.pclDataBytes += n;
      offset_ += n;
      i += static_cast<std::size_t>(n);
      if (pclDataLeft_ == 0) state_ = State::GROUND;
      continue;
    }
    if (state_ == State::PARAMETERS) {
      // The digits of numbers, the bulk of most plot files, without the full state machine.
      if (i < bytes.size() && isDigit(bytes[i]) && mantissa_ == 0 && mantissaDigits_ == 0) {
        // The first digits of a number, up to nine, gathered in 32 bits: the same mantissa,
        // count and scale as digit() for each of them.
        if (!numberOpen_) {
          numberOpen_ = true;
          numberOffset_ = offset_;
        }
        numberDigits_ = true;
        std::uint32_t value = 0;
        int significant = 0;
        std::size_t j = i;
        const std::size_t end = bytes.size() - i > 9 ? i + 9 : bytes.size();
        for (; j < end && isDigit(bytes[j]); ++j) {
          value = value * 10 + static_cast<std::uint32_t>(bytes[j] - '0');
          if (value != 0) ++significant;
        }
        mantissa_ = value;
        mantissaDigits_ = significant;
        if (numberPoint_) scale10_ -= static_cast<int>(j - i);
        offset_ += j - i;
        i = j;
      }
      while (i < bytes.size() && isDigit(bytes[i])) {
        digit(bytes[i]);
        ++offset_;
        ++i;
      }
      if (i == bytes.size()) break;
    }
    step(bytes[i]);
    ++offset_;
    ++i;
  }
}

void CommandFramer::digit(std::uint8_t b) {
  if (!numberOpen_) {
    numberOpen_ = true;
    numberOffset_ = offset_;
  }
  numberDigits_ = true;
  const unsigned d = b - '0';
  // Leading zeros use up none of the 18 digits. For "0.05" the mantissa ends as 5 and the scale as
  // -2. Fraction digits beyond the limit are dropped, while integer digits there still raise the
  // scale to keep the magnitude.
  if (mantissaDigits_ < kMaxMantissaDigits) {
    mantissa_ = mantissa_ * 10 + d;
    if (mantissa_ != 0) ++mantissaDigits_;
    if (numberPoint_) --scale10_;
  } else if (!numberPoint_ && scale10_ < kMaxScale10) {
    ++scale10_;  // an integer digit beyond the precision kept
  }
}

void CommandFramer::step(std::uint8_t b) {
  // A NUL changes no state, so padding may even split a number: "1", NUL, "2" still reads as 12.
  if (b == 0) {
    ++wrappers_.nulBytes;
    return;
  }
  switch (state_) {
    case State::GROUND:
      ground(b);
      return;
    case State::MNEMONIC:
      if (isLetter(b)) {
        startCommand(upper(b));
      } else {
        // One letter alone is no command. In "P;" the P is reported at its own offset, then the
        // ';' is read afresh as a separator.
        handler_.strayByte(static_cast<std::uint8_t>(firstLetter_), mnemonicOffset_);
        state_ = State::GROUND;
        ground(b);
      }
      return;
    case State::PARAMETERS:
      parameters(b);
      return;
    case State::QUOTED:
      if (b == '"') {
        state_ = State::PARAMETERS;
      } else if (b == ESC) {
        handler_.warning(offset_, "string cut short by an escape sequence");
        endCommand(false);
        escapeOffset_ = offset_;
        state_ = State::ESCAPE;
      }
      return;
    case State::LABEL:
      label(b);
      return;
    case State::ONE_CHARACTER:
      if (b == ESC) {
        endCommand(false);
        escapeOffset_ = offset_;
        state_ = State::ESCAPE;
      } else if (b == ';') {
        // The handler gets an empty text here, so it can tell "no character given" from a real
        // one.
        handler_.text({}, true, offset_);
        endCommand(true);
        state_ = State::GROUND;
      } else {
        const char c = static_cast<char>(b);
        handler_.text(std::string_view(&c, 1), true, offset_);
        state_ = State::PARAMETERS;
      }
      return;
    case State::ENCODED:
      if (b == ';') {
        endCommand(true);
        state_ = State::GROUND;
      } else if (b == ESC) {
        endCommand(false);
        escapeOffset_ = offset_;
        state_ = State::ESCAPE;
      } else {
        handler_.encodedByte(b, offset_);
      }
      return;
    case State::ESCAPE:
      escape(b);
      return;
    case State::DEVICE_CONTROL:
      if (b >= 0x20 && b < 0x7F) {
        ++wrappers_.deviceControls;
        state_ = State::DEVICE_CONTROL_PARAMETERS;
      } else {
        state_ = State::GROUND;
        ground(b);
      }
      return;
    case State::DEVICE_CONTROL_PARAMETERS:
      // ESC . X [p1 [; p2 ...]] [:]
      if (isDigit(b) || b == ';') return;
      state_ = State::GROUND;
      // A ':' belongs to the sequence and is swallowed; another byte already starts what follows
      // and must be read again.
      if (b != ':') ground(b);
      return;
    case State::PCL_GROUP:
      pclGroup(b);
      return;
    case State::PCL_VALUE:
      pclValue(b);
      return;
    case State::PCL_DATA:
      return;  // handled by feed
    case State::PJL_LINE:
      pjlLine(b);
      return;
  }
}

void CommandFramer::ground(std::uint8_t b) {
  if (b == ESC) {
    escapeOffset_ = offset_;
    state_ = State::ESCAPE;
    return;
  }
  switch (language_) {
    case Language::HPGL:
      if (isLetter(b)) {
        firstLetter_ = upper(b);
        mnemonicOffset_ = offset_;
        state_ = State::MNEMONIC;
      } else if (b == ';' || b == ',' || b == ' ' || b < 0x20 || b == 0x7F) {
        // separators and control characters between commands
      } else {
        handler_.strayByte(b, offset_);
      }
      return;
    case Language::PCL:
      if (b == FORM_FEED) {
        handler_.jobBoundary(JobBoundary::FORM_FEED, offset_);
      } else {
        ++wrappers_.pclTextBytes;
      }
      return;
    case Language::PJL:
      if (b == '@') {
        pjlLine_.clear();
        pjlLine_.push_back('@');
        state_ = State::PJL_LINE;
      } else if (b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == FORM_FEED) {
        // blank lines between PJL commands
      } else {
        // Data without an ENTER LANGUAGE: plot data, as plotters take it.
        language_ = Language::HPGL;
        // The byte that revealed plot data is its first byte, so it is read again, now as HP-GL.
        ground(b);
      }
      return;
    case Language::OTHER:
      ++wrappers_.otherLanguageBytes;
      return;
  }
}

void CommandFramer::startCommand(char second) {
  const Mnemonic name = mnemonic(firstLetter_, second);
  inCommand_ = true;
  // The handler's answer picks the next state, so the framer needs no table of commands.
  syntax_ = handler_.beginCommand(name, mnemonicOffset_);
  switch (syntax_) {
    case Syntax::NUMBERS:
      state_ = State::PARAMETERS;
      break;
    case Syntax::LABEL_TEXT:
      // Asked once per label, so the terminator cannot change while the label is being read.
      terminator_ = handler_.labelTerminator();
      label_.clear();
      // The text starts after the second letter of the mnemonic, which is the current byte.
      labelOffset_ = offset_ + 1;
      state_ = State::LABEL;
      break;
    case Syntax::ONE_CHARACTER:
      state_ = State::ONE_CHARACTER;
      break;
    case Syntax::ENCODED:
      state_ = State::ENCODED;
      break;
  }
}

void CommandFramer::parameters(std::uint8_t b) {
  if (isDigit(b)) {
    digit(b);
    return;
  }
  switch (b) {
    case '.':
      // A second point starts a new number: "1.5.2" gives 1.5 and 0.2.
      if (numberOpen_ && numberPoint_) endNumber();
      if (!numberOpen_) {
        numberOpen_ = true;
        numberOffset_ = offset_;
      }
      numberPoint_ = true;
      return;
    case '+':
    case '-':
      // A sign also separates: "10-20" gives 10 and -20. A sign with no digits after it is dropped
      // by endNumber.
      endNumber();
      numberOpen_ = true;
      numberOffset_ = offset_;
      numberNegative_ = b == '-';
      return;
    case ';':
      endNumber();
      endCommand(true);
      state_ = State::GROUND;
      return;
    case '"':
      endNumber();
      quoteOffset_ = offset_;
      state_ = State::QUOTED;
      return;
    case ESC:
      endNumber();
      endCommand(false);
      escapeOffset_ = offset_;
      state_ = State::ESCAPE;
      return;
    default:
      break;
  }
  endNumber();
  if (isLetter(b)) {
    // No ';' is needed between commands: in "PU10PD" the second P closes PU with terminated false
    // and opens the next mnemonic.
    endCommand(false);
    firstLetter_ = upper(b);
    mnemonicOffset_ = offset_;
    state_ = State::MNEMONIC;
  } else if (b != ',' && b != ' ' && b >= 0x20 && b != 0x7F) {
    handler_.strayByte(b, offset_);
  }
}

void CommandFramer::endNumber() {
  if (!numberOpen_) return;
  if (numberDigits_) {
    // Powers of ten up to 10^22 are exact doubles.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // "12.34" arrives as mantissa 1234 and scale -2. Dividing by the exact 100 rounds once, while
    // multiplying by an inexact 0.01 would round twice.
    const int e = scale10_ < 0 ? -scale10_ : scale10_;
    const double power = e <= 22 ? kPowers[e] : std::pow(10.0, e);
    double value = static_cast<double>(mantissa_);
    if (scale10_ > 0) {
      value *= power;
    } else if (scale10_ < 0) {
      value /= power;
    }
    handler_.number(numberNegative_ ? -value : value, numberOffset_);
  }
  // The reset also runs for a number without digits, so a lone sign or point cannot leak into the
  // next one.
  numberOpen_ = false;
  numberNegative_ = false;
  numberPoint_ = false;
  numberDigits_ = false;
  mantissa_ = 0;
  mantissaDigits_ = 0;
  scale10_ = 0;
}

void CommandFramer::endCommand(bool terminated) {
  // Callers may end a command without checking whether one is open; the handler gets one end for
  // each beginning.
  if (!inCommand_) return;
  inCommand_ = false;
  handler_.endCommand(offset_, terminated);
}

void CommandFramer::label(std::uint8_t b) {
  // Tested before ESC, so a terminator that is itself ESC ends the label normally.
  if (b == static_cast<std::uint8_t>(terminator_)) {
    flushLabel(true);
    endCommand(true);
    state_ = State::GROUND;
    return;
  }
  if (b == ESC) {
    handler_.warning(labelOffset_, "label cut short by an escape sequence");
    flushLabel(true);
    endCommand(false);
    escapeOffset_ = offset_;
    state_ = State::ESCAPE;
    return;
  }
  label_ += static_cast<char>(b);
  // Long labels go out in pieces, which bounds the memory held. When the terminator follows a full
  // piece directly, the final text is empty but still marked complete.
  if (label_.size() >= kMaxLabelPiece) flushLabel(false);
}

void CommandFramer::flushLabel(bool complete) {
  handler_.text(label_, complete, labelOffset_);
  label_.clear();
  labelOffset_ = offset_ + 1;
}

void CommandFramer::escape(std::uint8_t b) {
  if (language_ == Language::OTHER && b != '%') {
    // Only a UEL ends another language.
    state_ = State::GROUND;
    ++wrappers_.otherLanguageBytes;
    return;
  }
  if (b == '.') {
    state_ = State::DEVICE_CONTROL;
  } else if (b == 'E') {
    ++wrappers_.pclEscapes;
    // A reset straight after a UEL starts printer data. In HP-GL the language stays as it is.
    if (language_ == Language::PJL) language_ = Language::PCL;
    state_ = State::GROUND;
    handler_.jobBoundary(JobBoundary::PRINTER_RESET, escapeOffset_);
  } else if (b >= 0x21 && b <= 0x2F) {
    pclCharacter_ = static_cast<char>(b);
    pclGroup_ = 0;
    pclValue_.clear();
    state_ = State::PCL_GROUP;
  } else if (b >= 0x30 && b <= 0x7E) {
    ++wrappers_.pclEscapes;  // a two-character escape sequence
    state_ = State::GROUND;
  } else if (b == ESC) {
    // A repeated ESC starts the sequence anew, so later warnings point at the last one.
    escapeOffset_ = offset_;
  } else {
    state_ = State::GROUND;
    ground(b);
  }
}

void CommandFramer::pclGroup(std::uint8_t b) {
  state_ = State::PCL_VALUE;
  // '%' takes no group character. In ESC * b 100 W, '*' is the character, 'b' the group, "100" the
  // value and W the parameter.
  if (pclCharacter_ != '%' && b >= 0x60 && b <= 0x7E) {
    pclGroup_ = static_cast<char>(b);
    return;
  }
  pclValue(b);
}

void CommandFramer::pclValue(std::uint8_t b) {
  if (isDigit(b) || b == '+' || b == '-' || b == '.') {
    // The limit keeps a damaged stream from growing the field without end.
    if (pclValue_.size() >= kMaxPclValue) {
      handler_.warning(escapeOffset_, "malformed PCL escape sequence skipped");
      state_ = State::GROUND;
      return;
    }
    pclValue_ += static_cast<char>(b);
    return;
  }
  if (b >= 0x60 && b <= 0x7E) {
    endPclEscape(static_cast<char>(b - 32));
    // A lower-case parameter lets another value follow under the same group: ESC * b 3 m 5 W is M
    // with 3, then W with 5 data bytes. Without clearing, the second value would read "35".
    if (state_ == State::PCL_VALUE) pclValue_.clear();  // a combined escape goes on
    return;
  }
  if (b >= 0x40 && b <= 0x5E) {
    endPclEscape(static_cast<char>(b));
    // endPclEscape may have switched to PCL_DATA; forcing GROUND then would read the binary bytes
    // as text or commands.
    if (state_ == State::PCL_VALUE) state_ = State::GROUND;
    return;
  }
  // Not an escape sequence after all.
  state_ = State::GROUND;
  if (language_ == Language::OTHER) return;
  ground(b);
}

void CommandFramer::endPclEscape(char parameter) {
  const double value = std::atof(pclValue_.c_str());
  if (pclCharacter_ == '%') {
    if (parameter == 'X' && pclValue_ == "-12345") {
      ++wrappers_.pclEscapes;
      language_ = Language::PJL;
      state_ = State::GROUND;
      handler_.jobBoundary(JobBoundary::END_OF_JOB, escapeOffset_);
      return;
    }
    if (language_ == Language::OTHER) {
      state_ = State::GROUND;
      return;
    }
    ++wrappers_.pclEscapes;
    if (parameter == 'A') language_ = Language::PCL;
    state_ = State::GROUND;
    if (parameter == 'B') {
      language_ = Language::HPGL;
      handler_.jobBoundary(JobBoundary::HPGL_FROM_PCL, escapeOffset_);
    }
    return;
  }
  if (language_ == Language::OTHER) {
    state_ = State::GROUND;
    return;
  }
  const bool hasData =
      parameter == 'W' || (pclCharacter_ == '&' && pclGroup_ == 'p' && parameter == 'X');
  if (hasData) {
    ++wrappers_.pclEscapes;
    const double count = std::fabs(value);
    pclDataLeft_ = count >= 1.0 && count < 1e18 ? static_cast<std::uint64_t>(count) : 0;
    state_ = pclDataLeft_ > 0 ? State::PCL_DATA : State::GROUND;
    return;
  }
  // An upper-case parameter character ends the sequence (the caller leaves PCL_VALUE).
  if (parameter >= 'A' && parameter <= '^') ++wrappers_.pclEscapes;
  // Page size, paper source, page length, orientation.
  if (pclCharacter_ == '&' && pclGroup_ == 'l' &&
      (parameter == 'A' || parameter == 'H' || parameter == 'P' || parameter == 'O')) {
    handler_.jobBoundary(JobBoundary::PAGE_SETTING, escapeOffset_);
  }
}

void CommandFramer::pjlLine(std::uint8_t b) {
  if (b == '\n' || b == ESC) {
    ++wrappers_.pjlLines;
    switch (enteredLanguage(pjlLine_)) {
      case Entered::NONE:
        break;
      case Entered::HPGL:
        language_ = Language::HPGL;
        break;
      case Entered::PCL:
        language_ = Language::PCL;
        break;
      case Entered::OTHER:
        language_ = Language::OTHER;
        break;
    }
    state_ = State::GROUND;
    // An ESC ends the line too, but it also opens the next sequence, often the next UEL, so it is
    // passed on.
    if (b == ESC) ground(b);
    return;
  }
  // Bytes past the limit are still consumed up to the line end, just not kept; the ENTER LANGUAGE
  // test needs only the start.
  if (pjlLine_.size() < kMaxPjlLineKept) pjlLine_ += static_cast<char>(b);
}

void CommandFramer::finish() {
  switch (state_) {
    case State::MNEMONIC:
      handler_.strayByte(static_cast<std::uint8_t>(firstLetter_), mnemonicOffset_);
      break;
    case State::PARAMETERS:
    case State::ONE_CHARACTER:
    case State::ENCODED:
      // A last number with nothing after it is still open here and must be reported before its
      // command ends. In the other two states this does nothing.
      endNumber();
      endCommand(false);
      break;
    case State::QUOTED:
      handler_.warning(quoteOffset_, "input ends inside a quoted string");
      endCommand(false);
      break;
    case State::LABEL:
      handler_.warning(labelOffset_, "label without terminator at the end of the input");
      // The text read so far is still delivered, marked complete, before the command ends.
      flushLabel(true);
      endCommand(false);
      break;
    case State::PCL_DATA:
      handler_.warning(escapeOffset_, "input ends inside the data of a PCL escape sequence");
      break;
    case State::ESCAPE:
    case State::DEVICE_CONTROL:
    case State::PCL_GROUP:
    case State::PCL_VALUE:
      handler_.warning(escapeOffset_, "input ends inside an escape sequence");
      break;
    case State::PJL_LINE:
      // A line cut off by the end of the input is counted, but a language it names is not entered.
      ++wrappers_.pjlLines;
      break;
    case State::GROUND:
    case State::DEVICE_CONTROL_PARAMETERS:
      break;
  }
  state_ = State::GROUND;
}

}  // namespace hpgl
