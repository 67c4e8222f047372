#include "interpreter.h"

#include <cmath>

#include "mnemonics.h"

namespace hpgl {
namespace {

// The array reference accepts only a two-letter literal, and constexpr lets the result serve as a
// case label.
constexpr Mnemonic M(const char (&s)[3]) {
  return mnemonic(s[0], s[1]);
}

}  // namespace

// diagnostics_ must stay declared before output_, which receives a reference to it. The state
// starts as after an IN command, since both run initialize().
Interpreter::Interpreter(const Device& device, Sink& sink, const ReaderOptions& options,
                         Summary& summary)
    : device_(device),
      options_(options),
      summary_(summary),
      diagnostics_(sink, summary, options.maxWarnings),
      output_(sink, summary, diagnostics_) {
  initialize();
}

std::string Interpreter::name() const {
  return std::string{static_cast<char>(command_ >> 8), static_cast<char>(command_ & 0xFF)};
}

void Interpreter::warnAt(std::uint64_t offset, std::string_view what) {
  diagnostics_.warn(offset, what);
}

// Points at the start of the command; warnAt is for problems with a position of their own.
void Interpreter::warn(std::string_view what) {
  diagnostics_.warn(commandOffset_, name() + ": " + std::string(what));
}

void Interpreter::warning(std::uint64_t offset, std::string message) {
  diagnostics_.warn(offset, message);
}

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. The kMaxNumber check in number()
// keeps the result within int.
int Interpreter::intParam(std::size_t i) const {
  return static_cast<int>(std::lround(params_[i]));
}

Interpreter::Kind Interpreter::kindOf(Mnemonic name) const {
  switch (name) {
    case M("PA"):
    case M("PD"):
    case M("PR"):
    case M("PU"):
      return Kind::PAIRS;
    case M("BZ"):
    case M("BR"):
      return Kind::SEXTUPLES;
    // configuration and status
    case M("IN"):
    case M("DF"):
    case M("IP"):
    case M("IR"):
    case M("SC"):
    case M("IW"):
    case M("RO"):
    case M("PS"):
    case M("PG"):
    case M("AF"):
    case M("AH"):
    case M("NR"):
    case M("FR"):
    case M("BP"):
    case M("CO"):
    case M("QL"):
    case M("MC"):
    case M("PP"):
    case M("TR"):
    // vectors
    case M("AA"):
    case M("AR"):
    case M("AT"):
    case M("RT"):
    case M("CI"):
    case M("PE"):
    case M("XT"):
    case M("YT"):
    case M("TL"):
    // polygons
    case M("PM"):
    case M("EP"):
    case M("FP"):
    case M("RA"):
    case M("RR"):
    case M("EA"):
    case M("ER"):
    case M("WG"):
    case M("EW"):
    // pens, lines, fills, palette
    case M("SP"):
    case M("PW"):
    case M("PT"):
    case M("WU"):
    case M("LT"):
    case M("UL"):
    case M("LA"):
    case M("FT"):
    case M("AC"):
    case M("NP"):
    case M("PC"):
    case M("CR"):
    case M("CT"):
    // labels
    case M("LB"):
    case M("DT"):
    case M("SI"):
    case M("SR"):
    case M("DI"):
    case M("DR"):
    case M("SL"):
    case M("LO"):
    case M("ES"):
    case M("CP"):
    case M("CS"):
    case M("CA"):
    case M("SS"):
    case M("SA"):
    case M("SD"):
    case M("AD"):
    case M("DV"):
    case M("SM"):
    case M("BL"):
    case M("PB"):
      return Kind::PLAIN;
    default:
      // WD ends up here too, yet beginCommand still gives it label syntax, so its text is consumed
      // as text and not read as numbers.
      return Kind::SKIPPED;
  }
}

Syntax Interpreter::beginCommand(Mnemonic name, std::uint64_t offset) {
  command_ = name;
  commandOffset_ = offset;
  count_ = 0;
  badParameter_ = false;
  tooMany_ = false;
  anyGroup_ = false;
  groupBad_ = false;
  kind_ = kindOf(name);
  if (kind_ == Kind::SKIPPED) {
    // The two letters form a base-26 index: a skipped "ZZ" counts at 25 * 26 + 25 = 675, the last
    // entry. Names with other characters are not counted.
    const int a = (name >> 8) - 'A';
    const int b = (name & 0xFF) - 'A';
    if (a >= 0 && a < 26 && b >= 0 && b < 26)
      ++skippedCounts_[static_cast<std::size_t>(a * 26 + b)];
  } else {
    ++summary_.commands;
  }
  // These take effect at the mnemonic, before the parameters, because pairs are played as they
  // arrive. It also makes a PD or PU without coordinates change the pen.
  switch (name) {
    case M("PA"):
      relative_ = false;
      break;
    case M("PR"):
      relative_ = true;
      break;
    case M("PD"):
      setPenDown(true);
      break;
    case M("PU"):
      setPenDown(false);
      break;
    case M("PE"):
      encoded_.begin();
      break;
    case M("BL"):
      bufferedLabel_.clear();
      break;
    default:
      break;
  }
  switch (name) {
    case M("LB"):
    case M("BL"):
    case M("WD"):
      return Syntax::LABEL_TEXT;
    case M("DT"):
    case M("SM"):
      return Syntax::ONE_CHARACTER;
    case M("PE"):
      return Syntax::ENCODED;
    default:
      return Syntax::NUMBERS;
  }
}

void Interpreter::number(double value, std::uint64_t offset) {
  if (kind_ == Kind::SKIPPED) return;
  // Written as a negated comparison so that NaN, which compares false, counts as out of range too.
  const bool bad = !(std::fabs(value) <= kMaxNumber);
  if (bad) {
    warnAt(offset, name() + ": number out of range (beyond 2^30), ignored");
    if (kind_ == Kind::PLAIN) {
      badParameter_ = true;
    } else {
      groupBad_ = true;
    }
  }
  if (kind_ == Kind::PLAIN) {
    if (count_ < kMaxParameters) {
      params_[count_++] = value;
    } else {
      tooMany_ = true;
    }
    return;
  }
  // A bad number is stored as well, to keep the grouping aligned: in PA with 1, 2^31, 3, 4 the
  // first pair is dropped and (3, 4) is still plotted. Since count_ returns to 0 after 2 or 6
  // numbers, the array cannot overflow however long the list is.
  params_[count_++] = value;
  const std::size_t group = kind_ == Kind::PAIRS ? 2 : 6;
  if (count_ == group) {
    if (!groupBad_) {
      output_.startPrimitive(commandOffset_);
      runGroup();
    }
    anyGroup_ = true;
    count_ = 0;
    groupBad_ = false;
  }
}

void Interpreter::runGroup() {
  if (kind_ == Kind::PAIRS) {
    plotPair({params_[0], params_[1]});
  } else {
    bezier();
  }
}

void Interpreter::text(std::string_view bytes, bool complete, std::uint64_t offset) {
  (void)offset;
  switch (command_) {
    case M("LB"):
      label(bytes, complete);
      break;
    case M("BL"):
      // Text may come in several pieces. The one that would pass the limit is cut to the room
      // left; once the buffer is full, further text is dropped, with a warning only on the final
      // piece. The size therefore stays within kMaxLabelPiece and the subtraction below cannot
      // wrap.
      if (bufferedLabel_.size() + bytes.size() <= kMaxLabelPiece) {
        bufferedLabel_ += bytes;
      } else if (complete || bufferedLabel_.size() < kMaxLabelPiece) {
        warn("label longer than " + std::to_string(kMaxLabelPiece) + " bytes cut short");
        bufferedLabel_ += bytes.substr(0, kMaxLabelPiece - bufferedLabel_.size());
      }
      break;
    case M("DT"):
      defineTerminator(bytes);
      break;
    case M("SM"):
      symbolMode(bytes);
      break;
    default:
      break;  // WD: text for a display the plotter has not got here
  }
}

void Interpreter::encodedByte(std::uint8_t byte, std::uint64_t offset) {
  encoded_.byte(byte, offset, *this);
}

void Interpreter::endCommand(std::uint64_t offset, bool terminated) {
  (void)terminated;
  if (kind_ == Kind::SKIPPED) return;
  if (kind_ != Kind::PLAIN) {
    // Complete groups have already been played, so only the leftover numbers are lost. A group
    // with a bad number gave its warning in number().
    if (count_ != 0 && !groupBad_) {
      warn(kind_ == Kind::PAIRS ? "a coordinate without its pair, dropped"
                                : "a curve without all its points, dropped");
    }
    count_ = 0;
    return;
  }
  // PE counts as plain but does not reach runPlain: the decoder reports pens and pairs while the
  // bytes arrive, and only needs closing here.
  if (command_ == M("PE")) {
    encoded_.end(offset, *this);
    return;
  }
  // One number out of range drops the whole plain command, while surplus numbers are merely
  // ignored.
  if (badParameter_) return;
  if (tooMany_) warn("more parameters than it takes; the rest ignored");
  output_.startPrimitive(commandOffset_);
  runPlain();
}

void Interpreter::runPlain() {
  switch (command_) {
    case M("IN"):
      initialize();
      break;
    case M("DF"):
      defaults();
      break;
    case M("IP"):
      inputP1P2();
      break;
    case M("IR"):
      inputRelative();
      break;
    case M("SC"):
      scale();
      break;
    case M("IW"):
      inputWindow();
      break;
    case M("RO"):
      rotate();
      break;
    case M("PS"):
      plotSize();
      break;
    case M("AF"):
    case M("AH"):
    case M("NR"):
    case M("FR"):
      newPage();
      break;
    case M("PG"):
    case M("BP"):
      // In a PCL job, HP-GL/2 and PCL share the page: PCL ends it (a form feed, ESC E, a page
      // setting), and PG and BP leave it be.
      if (!pclJob_) newPage();
      break;
    case M("AA"):
      arcAbsolute(false);
      break;
    case M("AR"):
      arcAbsolute(true);
      break;
    case M("AT"):
      arcThreePoint(false);
      break;
    case M("RT"):
      arcThreePoint(true);
      break;
    case M("CI"):
      circle();
      break;
    case M("XT"):
      tick(true);
      break;
    case M("YT"):
      tick(false);
      break;
    case M("TL"):
      tickLength();
      break;
    case M("PM"):
      polygonMode();
      break;
    case M("EP"):
      edgePolygon();
      break;
    case M("FP"):
      fillPolygon();
      break;
    case M("RA"):
      rectangle(false, true);
      break;
    case M("RR"):
      rectangle(true, true);
      break;
    case M("EA"):
      rectangle(false, false);
      break;
    case M("ER"):
      rectangle(true, false);
      break;
    case M("WG"):
      wedge(true);
      break;
    case M("EW"):
      wedge(false);
      break;
    case M("SP"):
      selectPen(has(1) ? intParam(0) : 0);
      break;
    case M("PW"):
      penWidth();
      break;
    case M("PT"):
      penThickness();
      break;
    case M("WU"):
      widthUnit();
      break;
    case M("LT"):
      lineType();
      break;
    case M("UL"):
      userLineType();
      break;
    case M("LA"):
      output_.dasher().resetPhase();
      break;  // caps and joins: accepted
    case M("FT"):
      fillType();
      break;
    case M("AC"):
      anchorCorner();
      break;
    case M("NP"):
      numberOfPens();
      break;
    case M("PC"):
      penColour();
      break;
    case M("CR"):
      colourRange();
      break;
    case M("CT"):
      chordTolerance();
      break;
    case M("DT"):
      if (has(1)) labels_.terminatorPrinted = intParam(0) == 0;
      break;
    case M("SI"):
      absoluteSize(false);
      break;
    case M("SR"):
      absoluteSize(true);
      break;
    case M("DI"):
      direction(false);
      break;
    case M("DR"):
      direction(true);
      break;
    case M("SL"):
      slant();
      break;
    case M("LO"):
      labelOrigin();
      break;
    case M("ES"):
      extraSpace();
      break;
    case M("CP"):
      characterPlot();
      break;
    case M("CS"):
      characterSet(false);
      break;
    case M("CA"):
      characterSet(true);
      break;
    case M("SS"):
      labels_.alternateSelected = false;
      break;
    case M("SA"):
      labels_.alternateSelected = true;
      break;
    case M("SD"):
      fontDefinition();
      break;
    case M("DV"):
      directionVertical();
      break;
    case M("PB"):
      labelPrint(bufferedLabel_);
      break;
    default:
      break;  // accepted without effect: CO, QL, MC, PP, TR, AD, LB and BL (done by text)
  }
}

void Interpreter::jobBoundary(JobBoundary kind, std::uint64_t offset) {
  (void)offset;
  switch (kind) {
    case JobBoundary::FORM_FEED:
    case JobBoundary::PAGE_SETTING:
      // The page ends, when anything was drawn on it.
      output_.newPage();
      return;
    case JobBoundary::HPGL_FROM_PCL:
      pclJob_ = true;
      return;
    case JobBoundary::PRINTER_RESET:
      pclJob_ = true;
      break;
    case JobBoundary::END_OF_JOB:
      pclJob_ = false;  // the next job may be plain HP-GL/2
      break;
  }
  // A printer reset or the end of a job: the page is done, and the next one starts afresh.
  output_.newPage();
  initialize();
}

void Interpreter::strayByte(std::uint8_t byte, std::uint64_t offset) {
  (void)byte;
  (void)offset;
  ++summary_.strayBytes;
}

void Interpreter::finish() {
  if (polygonMode_) warnAt(polygonModeOffset_, "PM: polygon mode still on at the end of the input");
  // Rebuilt from the counters, so calling this twice does not list a mnemonic twice.
  summary_.skipped.clear();
  for (std::size_t i = 0; i < skippedCounts_.size(); ++i) {
    if (skippedCounts_[i] == 0) continue;
    // Reverses the index made in beginCommand: 675 / 26 = 25 and 675 % 26 = 25 give "ZZ". Going up
    // through the indexes lists the names in alphabetical order.
    const char a = static_cast<char>('A' + i / 26);
    const char b = static_cast<char>('A' + i % 26);
    summary_.skipped.push_back(
        {std::string{a, b}, skippedCounts_[i], isKnownMnemonic(mnemonic(a, b))});
  }
  output_.end();
}

std::size_t Interpreter::retainedBytes() const {
  // Uses capacities rather than sizes, since a cleared string or vector can still hold its memory.
  return output_.retainedBytes() + polygon_.retainedBytes() + bufferedLabel_.capacity() +
         widths_.capacity() * sizeof(double) +
         static_cast<std::size_t>(palette_.penCount()) * sizeof(Rgb);
}

}  // namespace hpgl
