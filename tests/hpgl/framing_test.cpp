// The framer: commands, parameters and text out of a byte stream, and the wrappers around it
// stepped over. Every case is also fed one byte at a time, which must frame the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_framer.h"
#include "recording_sink.h"

namespace {

using hpgl::Mnemonic;
using hpgl::Syntax;

// Writes down each event as a short text.
class Events final : public hpgl::FrameHandler {
 public:
  Syntax beginCommand(Mnemonic name, std::uint64_t offset) override {
    current_ = std::string{static_cast<char>(name >> 8), static_cast<char>(name & 0xFF)};
    log.push_back(current_ + "@" + std::to_string(offset));
    if (current_ == "LB" || current_ == "BL" || current_ == "WD") return Syntax::LABEL_TEXT;
    if (current_ == "DT" || current_ == "SM") return Syntax::ONE_CHARACTER;
    if (current_ == "PE") return Syntax::ENCODED;
    return Syntax::NUMBERS;
  }
  void number(double value, std::uint64_t) override {
    log.push_back(hpgl_test::formatNumber(value));
  }
  void text(std::string_view bytes, bool complete, std::uint64_t) override {
    if (current_ == "DT" && !bytes.empty()) terminator_ = bytes[0];
    std::string shown;
    for (char c : bytes) {
      const auto u = static_cast<unsigned char>(c);
      shown += u >= 0x20 && u < 0x7F ? std::string(1, c) : "<" + std::to_string(u) + ">";
    }
    log.push_back("'" + shown + "'" + (complete ? "" : "..."));
  }
  void encodedByte(std::uint8_t byte, std::uint64_t) override {
    log.push_back("e" + std::to_string(byte));
  }
  void endCommand(std::uint64_t, bool terminated) override {
    log.push_back(terminated ? ";" : "/");
  }
  char labelTerminator() const override { return terminator_; }
  void jobBoundary(hpgl::JobBoundary kind, std::uint64_t offset) override {
    const char* names[] = {"RESET", "EOJ", "FF", "PAGESET", "HPGL"};
    log.push_back(std::string(names[static_cast<int>(kind)]) + "@" + std::to_string(offset));
  }
  void strayByte(std::uint8_t byte, std::uint64_t) override {
    log.push_back("stray" + std::to_string(byte));
  }
  void warning(std::uint64_t offset, std::string message) override {
    log.push_back("warning@" + std::to_string(offset) + " " + message);
  }

  std::vector<std::string> log;

 private:
  std::string current_;
  char terminator_ = '\x03';
};

std::string joined(const std::vector<std::string>& log) {
  std::string s;
  for (const std::string& e : log) s += (s.empty() ? "" : " ") + e;
  return s;
}

// Frames the input either in one feed or in feeds of a single byte. The second way puts a feed
// boundary inside each number, label and escape sequence, so anything the framer fails to carry
// over between calls changes the result.
std::string frame(const std::string& input, bool byteByByte,
                  hpgl::CommandFramer::Wrappers* wrappers = nullptr) {
  Events events;
  hpgl::CommandFramer framer(events);
  const auto* data = reinterpret_cast<const std::uint8_t*>(input.data());
  if (byteByByte) {
    for (std::size_t i = 0; i < input.size(); ++i) framer.feed({data + i, 1});
  } else {
    framer.feed({data, input.size()});
  }
  // The last command may still be open here: "PA1,2" gets its 2 and its end only when the framer
  // learns that no more bytes follow.
  framer.finish();
  if (wrappers) *wrappers = framer.wrappers();
  return joined(events.log);
}

struct FrameCase {
  const char* name;
  std::string input;
  std::string events;
};

// Offsets point at a command's first letter, so "PU0,0PD10,10PU" gives 0, 5 and 12. Numbers need
// no separator where a sign or a second point makes the start plain: 1.2.3 is 1.2 and 0.3.
// Commands inside quotes are skipped as part of the string. The NUL case passes its length, since
// a string built from the literal alone would stop at the first NUL.
TEST(Framing, CommandsParametersAndText) {
  const FrameCase cases[] = {
      {"separated by semicolons", "IN;PA10,20;", "IN@0 ; PA@3 10 20 ;"},
      {"no separator between commands", "PU0,0PD10,10PU", "PU@0 0 0 / PD@5 10 10 / PU@12 /"},
      {"lower case", "pa1,2;pd;", "PA@0 1 2 ; PD@6 ;"},
      {"blanks, tabs, line ends", "PA 10 20\r\nPD\t5 , 6 ;", "PA@0 10 20 / PD@10 5 6 ;"},
      {"signs separate numbers", "PA10-20+30", "PA@0 10 -20 30 /"},
      {"every number form", "PA+5,-.5,5.,0.25,007,-0", "PA@0 5 -0.5 5 0.25 7 0 /"},
      {"a second point starts a number", "PA1.2.3", "PA@0 1.2 0.3 /"},
      {"digits beyond a double's precision", "SC123456789012345678901234,0.12345678901234567890",
       "SC@0 123456789012345685803008 0.12 /"},
      {"a sign or point alone is no number", "PA-,.;", "PA@0 ;"},
      {"label to the default terminator", "LBHello, world;\x03PA1,1",
       "LB@0 'Hello, world;' ; PA@16 1 1 /"},
      {"label terminator set by DT", "DT#;LBab\x03#PU", "DT@0 '#' ; LB@4 'ab<3>' ; PU@10 /"},
      {"DT with a mode", "DT@,1;", "DT@0 '@' 1 ;"},
      {"DT; is the default", "DT;", "DT@0 '' ;"},
      {"symbol mode character", "SM*;SM;", "SM@0 '*' ; SM@4 '' ;"},
      {"control characters stay in labels", "LBa\r\nb\bc\x03", "LB@0 'a<13><10>b<8>c' ;"},
      {"encoded polyline bytes", "PE<=\xBF\xBF;PU", "PE@0 e60 e61 e191 e191 ; PU@7 /"},
      {"quoted strings among parameters", "CO\"PA1,1;SP2\";SP1;", "CO@0 ; SP@14 1 ;"},
      {"bytes outside commands", "12 PA1;%", "stray49 stray50 PA@3 1 ; stray37"},
      {"a letter alone", "P;X", "stray80 stray88"},
      {"NUL padding", std::string("\0\0IN\0;\0", 7), "IN@2 ;"},
  };
  for (const FrameCase& c : cases) {
    EXPECT_EQ(frame(c.input, false), c.events) << c.name;
    EXPECT_EQ(frame(c.input, true), c.events) << c.name << " (one byte at a time)";
  }
}

TEST(Framing, WrappersAreSteppedOver) {
  const FrameCase cases[] = {
      {"device-control sequences", "\x1B.(\x1B.I81;;17:\x1B.N;19:\x1B.@IN;", "IN@23 ;"},
      {"PJL job entering HP-GL/2",
       "\x1B%-12345X@PJL JOB\n@PJL ENTER LANGUAGE = HPGL2\r\nIN;\x1B%-12345X@PJL EOJ\n",
       "EOJ@0 IN@47 ; EOJ@50"},
      {"PJL data without ENTER is plot data", "\x1B%-12345X@PJL JOB\nIN;", "EOJ@0 IN@18 ;"},
      {"PCL around HP-GL/2, with binary data",
       std::string("\x1B"
                   "E\x1B%0BIN;\x1B%1A\x1B*b4WPA;;\x1B*v6W\0\1\2\3\4\5\x1B%1BPU;\x1B%0A\x1B"
                   "E",
                   46),
       "RESET@0 HPGL@2 IN@6 ; HPGL@33 PU@37 ; RESET@44"},
      {"PCL text is not HP-GL", "\x1B%0AHello PA1,1\x0C\x1B%0BIN;", "FF@15 HPGL@16 IN@20 ;"},
      {"combined PCL escape with a group", "\x1B&l0o1E\x1B(s1p10h0S\x1B(8UIN;",
       "PAGESET@0 IN@21 ;"},
      {"transparent data", "\x1B&p3XPA;IN;", "IN@8 ;"},
      {"another language up to the next UEL",
       "\x1B%-12345X@PJL ENTER LANGUAGE=POSTSCRIPT\n%!PS IN; \x1B%1B PA\x1B%-12345XIN;",
       "EOJ@0 EOJ@56 IN@65 ;"},
      {"an escape ends a command", "PA10\x1B%0APU", "PA@0 10 /"},
      {"an escape ends a label", "LBab\x1B%0A",
       "LB@0 warning@2 label cut short by an escape sequence 'ab' /"},
      {"an escape ends an encoded polyline",
       "PE?\x1B"
       "E",
       "PE@0 e63 / RESET@3"},
      {"RTL entry with a negative value", "\x1B%-1BBP;IN;", "HPGL@0 BP@5 ; IN@8 ;"},
  };
  for (const FrameCase& c : cases) {
    EXPECT_EQ(frame(c.input, false), c.events) << c.name;
    EXPECT_EQ(frame(c.input, true), c.events) << c.name << " (one byte at a time)";
  }
}

// What was read so far is still delivered, and the command is closed with a slash. A warning gives
// the place where the unfinished thing began, not the end of the input: the label's text at 2, the
// opening quote at 2, the escape at 3. A single letter at the end was no command yet and is
// reported as a stray byte.
TEST(Framing, WhatIsCutShortAtTheEnd) {
  const FrameCase cases[] = {
      {"a label without terminator", "LBabc",
       "LB@0 warning@2 label without terminator at the end of the input 'abc' /"},
      {"a number", "PA1,2", "PA@0 1 2 /"},
      {"a quoted string", "CO\"abc", "CO@0 warning@2 input ends inside a quoted string /"},
      {"PCL data", "\x1B*b100Wxx", "warning@0 input ends inside the data of a PCL escape sequence"},
      {"an escape sequence", "IN;\x1B*p1", "IN@0 ; warning@3 input ends inside an escape sequence"},
      {"an encoded polyline", "PE?", "PE@0 e63 /"},
      {"a mnemonic", "P", "stray80"},
  };
  for (const FrameCase& c : cases) {
    EXPECT_EQ(frame(c.input, false), c.events) << c.name;
    EXPECT_EQ(frame(c.input, true), c.events) << c.name << " (one byte at a time)";
  }
}

// A label may be as long as the input, so the framer passes it on in pieces rather than holding
// all of it.
TEST(Framing, ALongLabelComesInBoundedPieces) {
  // Two full pieces and ten characters over, so the last piece is a short one. With the command's
  // start and its end that makes five events.
  const std::string text(hpgl::kMaxLabelPiece * 2 + 10, 'x');
  Events events;
  hpgl::CommandFramer framer(events);
  const std::string input = "LB" + text + "\x03";
  framer.feed({reinterpret_cast<const std::uint8_t*>(input.data()), input.size()});
  framer.finish();
  ASSERT_EQ(events.log.size(), 5u) << joined(events.log).substr(0, 200);
  EXPECT_EQ(events.log[1], "'" + std::string(hpgl::kMaxLabelPiece, 'x') + "'...");
  EXPECT_EQ(events.log[2], "'" + std::string(hpgl::kMaxLabelPiece, 'x') + "'...");
  EXPECT_EQ(events.log[3], "'xxxxxxxxxx'");
  // The limit depends on the piece size and not on the label's length, so a longer label would
  // have to meet the same bound.
  EXPECT_LE(framer.retainedBytes(), 2 * hpgl::kMaxLabelPiece);
}

// Each kind of wrapper byte has its own count. The device control \x1B.( is not among the PCL
// escapes, and the two UELs are.
TEST(Framing, CountsTheWrappers) {
  hpgl::CommandFramer::Wrappers w;
  // The NULs are built separately because a literal added to a string ends at its first NUL.
  frame(std::string(2, '\0') +
            "\x1B%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\n\x1B.(IN;"
            "\x1B%1A\x1B*v3Wabc\x1B%1B\x1B%0Atext\x1B%-12345X@PJL EOJ\n",
        false, &w);
  EXPECT_EQ(w.nulBytes, 2u);
  EXPECT_EQ(w.pjlLines, 3u);
  EXPECT_EQ(w.pclEscapes, 6u);  // two UEL, %1A, *v3W, %1B, %0A
  EXPECT_EQ(w.pclDataBytes, 3u);
  EXPECT_EQ(w.pclTextBytes, 4u);
  EXPECT_EQ(w.deviceControls, 1u);
}

}  // namespace
