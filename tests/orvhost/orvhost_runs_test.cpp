// orvhost as a user meets it: the real program run in a process of its own, with journals,
// modules and paths made for each case. Exit codes (0 only for a whole run, 1 for a failed
// one, 2 for a usage error, 0 for help), outputs that appear whole or not at all, modules that
// do not load, crashes (Win32), paths with any characters, messages that name the bad token
// with terminal bytes escaped. (`serve` refusing a command with words too many is a test of
// tests/ole, which serves the class in a prefix of its own.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(_WIN32)
#include "pe_file.h"
#endif
#include "run_command.h"

namespace {

namespace fs = std::filesystem;

// Paths inside the tests are UTF-8 strings, as orvhost takes them.
fs::path pathOf(const std::string& utf8) {
  // A path built from a plain char string is read in the system's narrow encoding, which on
  // Windows need not be UTF-8. Going through u8string fixes the encoding on every platform.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The way back from pathOf. u8string() returns char8_t text, which does not convert to
// std::string, so the bytes are copied over one by one.
std::string utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Binary mode keeps Windows from changing line ends, as plots and modules are compared byte for
// byte. A file that cannot be opened reads as "", so a caller that must tell it from an empty file
// has to check for itself.
std::string readFile(const std::string& path) {
  std::ifstream in(pathOf(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The stream closes on return, so the bytes are in place before a
// test starts the program that reads them.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(pathOf(path), std::ios::binary);
  out << bytes;
}

// The error_code form does not throw; a path that cannot be examined counts as absent.
bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(pathOf(path), ec);
}

// The name is joined as it stands, so programFolder() has to end with its separator.
std::string built(const char* name) {
  return testing_run::programFolder() + name;
}

// Gives each test a folder of its own, where the journals and outputs live. Tests write their
// arguments with placeholders such as {J}, orvhost() fills them in and runs the program, and the
// test then checks the exit code, the output and the files left in the folder.
class OrvhostRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name is part of the folder's name, so tests of this suite do not meet each
    // other's files.
    dir_ = utf8Of(fs::path(::testing::TempDir()) / (std::string("orvhost_runs_") + info->name()));
    // A run that was cut short may have left its folder behind. Old files would upset the checks
    // that an output is absent and the listing made by names().
    fs::remove_all(pathOf(dir_));
    // create_directories returns true only when it made something, so this also proves that the
    // folder starts out new.
    ASSERT_TRUE(fs::create_directories(pathOf(dir_))) << dir_;
  }
  void TearDown() override {
    // Cleaning up must not fail a test that passed, for instance when a file is still held open,
    // so the error is taken here and dropped.
    std::error_code ec;
    fs::remove_all(pathOf(dir_), ec);
  }

  std::string path(const std::string& name) const { return utf8Of(pathOf(dir_) / pathOf(name)); }

  // Replaces {pen}, {raster}, {J}, {OUT}, {TRACE} in each argument.
  std::vector<std::string> expand(const std::vector<std::string>& args) const {
    // The argument lists kPlot and kRasterPlot are made before any test has its folder, so they
    // can only hold names that are filled in later.
    const std::pair<std::string, std::string> names[] = {
        {"{pen}", built(PENPLOT_MODULE)}, {"{raster}", built(RASTERJET_MODULE)},
        {"{J}", path("j.journal")},       {"{OUT}", path("out.bin")},
        {"{TRACE}", path("trace.txt")},
    };
    std::vector<std::string> out;
    for (std::string a : args) {
      for (const auto& [key, value] : names) {
        // Searches again from the start until the name is gone, so an argument may hold it more
        // than once. This ends only because no value contains its own key.
        for (std::size_t at; (at = a.find(key)) != std::string::npos;)
          a.replace(at, key.size(), value);
      }
      out.push_back(a);
    }
    return out;
  }

  // The usual way to run the program. Tests that pass finished paths call testing_run::run
  // themselves and skip the placeholders.
  testing_run::Result orvhost(const std::vector<std::string>& args,
                              const std::string& input = std::string()) const {
    return testing_run::run(built(ORVHOST_PROGRAM), expand(args), input);
  }

  // The names in the test's folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const fs::directory_entry& e : fs::directory_iterator(pathOf(dir_))) {
      found.push_back(utf8Of(e.path().filename()));
    }
    // A directory is listed in no fixed order; sorting lets the result be compared with a fixed
    // list.
    std::sort(found.begin(), found.end());
    return found;
  }

  std::string dir_;
};

::testing::AssertionResult holds(const testing_run::Result& r, const std::string& fragment) {
  if (r.output.find(fragment) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the output lacks \"" << fragment << "\"; it is:\n"
                                       << r.output;
}

// The usual plot command, for penplot and for rasterjet; the second is used where the page has to
// be refused.
const std::vector<std::string> kPlot = {"plot", "{pen}", "{J}", "-o", "{OUT}"};
const std::vector<std::string> kRasterPlot = {"plot", "{raster}", "{J}", "-o", "{OUT}"};

TEST_F(OrvhostRuns, ExitCodesTellTheTruth) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string journal;  // written to {J}
    int exitCode;
    std::vector<std::string> fragments;
  };
  const std::string refuse = "set stepSizeX 0\nbeginPlot\n";
  const Case cases[] = {
      {"--help", {"--help"}, "", 0, {"usage: orvhost plot", "orvhost serve", "orvhost help"}},
      {"help", {"help"}, "", 0, {"usage: orvhost plot"}},
      {"help plot", {"help", "plot"}, "", 0, {"usage: orvhost plot MODULE INPUT -o OUT"}},
      {"help serve", {"help", "serve"}, "", 0, {"usage: orvhost serve MODULE"}},
      {"plot --help", {"plot", "--help"}, "", 0, {"usage: orvhost plot"}},
      {"no command", {}, "", 2, {"usage: orvhost plot"}},
      {"unknown command", {"draw"}, "", 2, {"unknown command: draw", "usage:"}},
      {"help on nothing known",
       {"help", "colours"},
       "",
       2,
       {"help takes one topic: plot, import, serve or journal, not: colours"}},
      {"help journal", {"help", "journal"}, "", 0, {"beginPlot", "expect status VALUE"}},
      {"plot without a journal", {"plot", "{pen}"}, "", 2, {"plot needs MODULE and INPUT"}},
      {"plot without -o", {"plot", "{pen}", "{J}"}, "", 2, {"plot needs -o OUT"}},
      {"a bad host version",
       {"plot", "{pen}", "{J}", "-o", "{OUT}", "--host-version", "0x55G"},
       "",
       2,
       {"--host-version: not an integer: 0x55G"}},
      {"a whole run", kPlot, "beginPlot\nexpect status 0\nendPlot\n", 0, {}},
      {"a refused page, then a drawing call",
       kRasterPlot,
       refuse + "drawLineString 0,0 1,1\nendPlot\n",
       1,
       {"j.journal:2: beginPlot refused the page with status 0x8000, and line 3 goes on with "
        "drawLineString"}},
      {"a refused page, then endPlot",
       kRasterPlot,
       refuse + "\n# a comment is no check\nendPlot\n",
       1,
       {"j.journal:2: beginPlot refused the page with status 0x8000, and line 5 goes on"}},
      {"a refused page at the end",
       kRasterPlot,
       refuse,
       1,
       {"j.journal:2: beginPlot refused the page with status 0x8000, and the journal ends "
        "without `expect status 0x8000`"}},
      {"a refused page that the journal expects",
       kRasterPlot,
       refuse + "# refused on purpose\nexpect status 0x8000\ndrawLineString 0,0 1,1\nendPlot\n",
       0,
       {}},
      {"a status that is not the one expected",
       kRasterPlot,
       refuse + "expect status 0\n",
       1,
       {"j.journal:3: expected status 0x0, found 0x8000"}},
      {"flags in hex",
       kPlot,
       "expect driverFlags 3\n",
       1,
       {"j.journal:1: expected driverFlags 0x3, found 0x1"}},
      {"a refused handshake",
       {"plot", "{pen}", "{J}", "-o", "{OUT}", "--host-version", "0x551"},
       "beginPlot\n",
       1,
       {"refused the handshake with host version 0x551: initialize returned -1",
        "version of this DLM must be 0x550"}},
  };
  for (const Case& c : cases) {
    writeFile(path("j.journal"), c.journal);
    const testing_run::Result r = orvhost(c.args);
    // If the program did not start, its exit code and output mean nothing, so the test stops here.
    ASSERT_TRUE(r.started) << c.name << ": " << r.error;
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ":\n" << r.output;
    for (const std::string& f : c.fragments) {
      EXPECT_TRUE(holds(r, f)) << c.name;
    }
    // Takes away the plot a good row leaves, so that the next row does not start with it. Nothing
    // happens when there is none.
    fs::remove(pathOf(path("out.bin")));
  }
}

TEST_F(OrvhostRuns, NothingIsHalfWritten) {
  struct Case {
    const char* name;
    std::string journal;
    std::vector<std::string> args;
    int exitCode;
    std::string fragment;
    bool written;  // OUT and TRACE hold the run's output afterwards
  };
  // Asks for both outputs, so the rows can show that the plot and the trace appear together or not
  // at all.
  const std::vector<std::string> traced = {"plot",  "{pen}",   "{J}",    "-o",
                                           "{OUT}", "--trace", "{TRACE}"};
  // In the row that fails on its last line, the plot is finished before penDown is read, so a
  // program that wrote as it went would already have replaced the file. The rows with clashing
  // names must stop with code 2, as usage errors, before a file is opened for writing.
  const Case cases[] = {
      {"a whole run", "beginPlot\nendPlot\n", traced, 0, "", true},
      {"a run that fails on its last line", "beginPlot\nendPlot\npenDown\n", traced, 1,
       "unknown command: penDown", false},
      {"a failed expectation", "beginPlot\nexpect penX 1\n", traced, 1, "expected penX 1", false},
      {"-o names the journal",
       "beginPlot\n",
       {"plot", "{pen}", "{J}", "-o", "{J}"},
       2,
       "-o names the journal itself",
       false},
      {"-o names the module",
       "beginPlot\n",
       {"plot", "{pen}", "{J}", "-o", "{pen}"},
       2,
       "-o names the module itself",
       false},
      {"--trace names the journal",
       "beginPlot\n",
       {"plot", "{pen}", "{J}", "-o", "{OUT}", "--trace", "{J}"},
       2,
       "--trace names the journal itself",
       false},
      {"-o and --trace name one file",
       "beginPlot\n",
       {"plot", "{pen}", "{J}", "-o", "{OUT}", "--trace", "{OUT}"},
       2,
       "--trace and -o name the same file",
       false},
  };
  const std::string older = "the output of an earlier run";
  for (const Case& c : cases) {
    writeFile(path("j.journal"), c.journal);
    // Both outputs start with old text and not as missing files. A failed run has to leave them as
    // they were, and this catches one that empties or deletes them.
    writeFile(path("out.bin"), older);
    writeFile(path("trace.txt"), older);
    const testing_run::Result r = orvhost(c.args);
    ASSERT_TRUE(r.started) << c.name << ": " << r.error;
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ":\n" << r.output;
    if (!c.fragment.empty()) {
      EXPECT_TRUE(holds(r, c.fragment)) << c.name;
    }
    // Matters most where {J} is given as an output: the journal would be lost if the program wrote
    // to it.
    EXPECT_EQ(readFile(path("j.journal")), c.journal) << c.name << ": the journal changed";
    if (c.written) {
      // The length is given because the second byte is zero and would otherwise end the string,
      // leaving only the first byte to compare.
      EXPECT_EQ(readFile(path("out.bin")).substr(0, 2), std::string("\x06\x00", 2)) << c.name;
      EXPECT_NE(readFile(path("trace.txt")).find("write 06"), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(readFile(path("out.bin")), older) << c.name;
      EXPECT_EQ(readFile(path("trace.txt")), older) << c.name;
    }
    // No other file may be left in the folder, such as a temporary one from writing the outputs,
    // whether the run succeeded or failed.
    EXPECT_EQ(names(), (std::vector<std::string>{"j.journal", "out.bin", "trace.txt"})) << c.name;
  }
  // An output that cannot be written at all.
  writeFile(path("j.journal"), "beginPlot\n");
  // The command itself is well formed and only the writing fails, so the exit code is 1 and not 2.
  const testing_run::Result r =
      orvhost({"plot", "{pen}", "{J}", "-o", path("no such folder/out.bin")});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_TRUE(holds(r, "cannot write"));
}

TEST_F(OrvhostRuns, ModulesThatDoNotLoadSaySo) {
  const std::string pen = readFile(built(PENPLOT_MODULE));
  // Makes sure that the first 1000 bytes, and half the file, really are cut short. It also stops
  // the test when the module is missing, as readFile would then give "".
  ASSERT_GT(pen.size(), 4096u);
  struct Case {
    const char* name;
    std::string file;  // in the test's folder, or a built file
    std::string bytes;
    // False where the path must be left alone: the folder, the file that has to be missing, and
    // the built host library, which would be overwritten.
    bool make;
    std::string fragment;
  };
  const Case cases[] = {
      {"an empty file", path("empty" MODULE_SUFFIX), "", true, "cannot load module"},
      {"a truncated module", path("truncated" MODULE_SUFFIX), pen.substr(0, 1000), true,
       "cannot load module"},
      {"a module cut in its sections", path("half" MODULE_SUFFIX), pen.substr(0, pen.size() / 2),
       true, "cannot load module"},
      {"a text file", path("text" MODULE_SUFFIX), "not a module at all\n", true,
       "cannot load module"},
      {"a folder", path("folder" MODULE_SUFFIX), "", false, "cannot load module"},
      {"no such file", path("nothing" MODULE_SUFFIX), "", false, "cannot load module"},
      {"a library that is no plot driver", built(HOST_LIBRARY), "", false,
       "is not a plot driver: it lacks the export initialize"},
  };
  // Made ahead of the loop because a row can only write files, and this one needs a folder with a
  // module's name.
  fs::create_directory(pathOf(path("folder" MODULE_SUFFIX)));
  writeFile(path("j.journal"), "beginPlot\nendPlot\n");
  for (const Case& c : cases) {
    if (c.make) writeFile(c.file, c.bytes);
    const testing_run::Result r = orvhost({"plot", c.file, "{J}", "-o", "{OUT}"});
    ASSERT_TRUE(r.started) << c.name << ": " << r.error;
    EXPECT_EQ(r.exitCode, 1) << c.name << ":\n" << r.output;
    EXPECT_TRUE(holds(r, c.fragment)) << c.name;
    // The module is named, with the system's reason after it, and no placeholder is left.
    EXPECT_EQ(r.output.find('%'), std::string::npos) << c.name << ": " << r.output;
    if (c.fragment == "cannot load module") {
      const std::size_t reason = r.output.find("cannot load module " + c.file + ": ");
      EXPECT_NE(reason, std::string::npos) << c.name << ": " << r.output;
      // The words before and after the file name come to 21 characters, so a total beyond 25 means
      // that at least 5 more follow the colon. A message that stops at the colon fails.
      EXPECT_GT(r.output.size(), reason + c.file.size() + 25) << c.name << ": no reason given";
#if defined(_WIN32)
      EXPECT_TRUE(holds(r, ": error ")) << c.name << ": the system's error code";
#endif
    } else {
      // This file does load, so there is no system reason to look for, only the name of the
      // library that lacks the export.
      EXPECT_TRUE(holds(r, c.file)) << c.name;
    }
    EXPECT_FALSE(exists(path("out.bin"))) << c.name;
  }
}

#if defined(_WIN32)
// A module that crashes ends the run with exit code 1 and a message that names the exception,
// the place and the journal line; no debugger starts.
TEST_F(OrvhostRuns, ACrashEndsTheRun) {
  // penplot.dll with the first bytes of its initialize turned to 0xFF: an invalid instruction.
  std::string flipped = readFile(built(PENPLOT_MODULE));
  // The module's export table tells where initialize begins in the file, so the test does not
  // depend on how the module was laid out when it was built.
  pe::Image image;
  std::string error;
  ASSERT_TRUE(pe::read(built(PENPLOT_MODULE), image, error)) << error;
  const auto at = std::find(image.exports.begin(), image.exports.end(), "initialize");
  ASSERT_NE(at, image.exports.end());
  // exports and exportOffsets run in parallel: the position of the name in one is the position of
  // its file offset in the other.
  const std::uint32_t code =
      image.exportOffsets[static_cast<std::size_t>(at - image.exports.begin())];
  // Offset 0 is the start of the file's header and not code; changing bytes there would give a
  // module that does not load, in place of one that crashes.
  ASSERT_GT(code, 0u);
  // On x86, 0xFF followed by 0xFF selects a form of that opcode that is not defined, so the
  // processor raises the invalid instruction exception as soon as initialize is entered.
  flipped[code] = '\xFF';
  flipped[code + 1] = '\xFF';
  writeFile(path("flipped.dll"), flipped);

  struct Case {
    const char* name;
    std::string module;
    std::string journal;
    std::vector<std::string> fragments;
  };
  const std::string crashing = built(CRASHING_MODULE);
  const Case cases[] = {
      {"a write through null in beginPlot",
       crashing,
       "# first a comment\nbeginPlot\n",
       {"the run crashed: access violation (exception 0xC0000005) at crashing_driver.dll+0x",
        "while playing " + path("j.journal") + ":2: beginPlot"}},
      {"an invalid instruction in selectPen",
       crashing,
       "selectPen 1\nendPlot\n",
       {"illegal instruction (exception 0xC000001D) at crashing_driver.dll+0x",
        "j.journal:1: selectPen 1"}},
      {"a stack overflow in selectPen",
       crashing,
       "endPlot\nselectPen 2\n",
       {"stack overflow (exception 0xC00000FD)", "j.journal:2: selectPen 2"}},
      {"penplot.dll with its handshake code flipped",
       path("flipped.dll"),
       "beginPlot\n",
       {"illegal instruction (exception 0xC000001D) at flipped.dll+0x",
        "while loading and installing " + path("flipped.dll")}},
  };
  for (const Case& c : cases) {
    writeFile(path("j.journal"), c.journal);
    // Only out.bin gets old content; trace.txt does not exist beforehand. The two checks at the
    // end thus cover both cases: an old output is kept, and a new one is not begun.
    writeFile(path("out.bin"), "older");
    const testing_run::Result r =
        orvhost({"plot", c.module, "{J}", "-o", "{OUT}", "--trace", "{TRACE}"});
    ASSERT_TRUE(r.started) << c.name << ": " << r.error;
    // A crash that waits for a dialog or a debugger would show up here as a run that has to be
    // stopped from outside.
    EXPECT_FALSE(r.timedOut) << c.name << ": the run did not end";
    EXPECT_EQ(r.exitCode, 1) << c.name << ":\n" << r.output;
    for (const std::string& f : c.fragments) {
      EXPECT_TRUE(holds(r, f)) << c.name;
    }
    EXPECT_EQ(r.output.find("Backtrace"), std::string::npos) << c.name << ": " << r.output;
    EXPECT_EQ(readFile(path("out.bin")), "older") << c.name;
    EXPECT_FALSE(exists(path("trace.txt"))) << c.name;
  }
}
#endif

// The hex bytes of a journal test's .expect file.
std::string expectedBytes(const std::string& file) {
  // A missing file gives an empty result and no error, so the caller has to check for that.
  std::ifstream in(pathOf(file));
  std::string bytes;
  std::string hex;
  for (std::string line; std::getline(in, line);) {
    // Drops a comment from its '#' on. Without one, find gives npos and the line stays whole. This
    // has to come first, or letters such as a and e in the comment would be taken for digits.
    line = line.substr(0, line.find('#'));
    for (const char c : line) {
      // Everything but hex digits is skipped, so the bytes may be spaced freely. The cast is
      // needed because isxdigit is undefined for a negative char.
      if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
    }
  }
  // Takes the digits in pairs: "06 00" has become "0600" and gives the bytes 0x06 and 0x00. The
  // bound i + 1 leaves out a single digit at the end and is also right for an empty string.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// Paths with characters of any script, a space and an apostrophe, for the module, the journal
// and both outputs, and for the viewer's input and output: the same bytes as in an ASCII
// folder, and the same as the journal test's (which both builds must give).
TEST_F(OrvhostRuns, AnyPathWorks) {
  const std::string folder =
      path("\xE5\x9B\xBE\xE5\xBD\xA2 \xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 d'\xC3\xA9t\xC3\xA9");
  ASSERT_TRUE(fs::create_directory(pathOf(folder)));
  // Folder and file name are each turned into a path before they are joined, so neither passes
  // through the narrow encoding.
  const std::string module =
      utf8Of(pathOf(folder) / pathOf(std::string("\xE7\xAC\x94" MODULE_SUFFIX)));
  const std::string journal = utf8Of(pathOf(folder) / pathOf(std::string("\xE8\xA1\x8C.journal")));
  const std::string out = utf8Of(pathOf(folder) / pathOf(std::string("\xE5\x87\xBA.plt")));
  const std::string trace = utf8Of(pathOf(folder) / pathOf(std::string("\xE8\xBF\xB9.txt")));
  // A copy, so that the module itself is loaded from the folder and under a name outside ASCII.
  fs::copy_file(pathOf(built(PENPLOT_MODULE)), pathOf(module));
  const std::string source = ORV_SOURCE_DIR "/tests/journals/pen_whole_plot";
  writeFile(journal, readFile(source + ".journal"));

  const testing_run::Result r = testing_run::run(
      built(ORVHOST_PROGRAM), {"plot", module, journal, "-o", out, "--trace", trace});
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::string wanted = expectedBytes(source + ".expect");
  // readFile and expectedBytes both give "" for a missing file, so without this check a run that
  // wrote nothing could match an expectation that was not found.
  ASSERT_FALSE(wanted.empty());
  // Compared as a bool so that a failure does not print two binary plots.
  EXPECT_TRUE(readFile(out) == wanted) << "the plot output differs from " << source << ".expect";
  EXPECT_NE(readFile(trace).find("write 06"), std::string::npos);

  // A message names such a path as it is.
  const std::string missing =
      utf8Of(pathOf(folder) / pathOf(std::string("\xE6\x97\xA0" MODULE_SUFFIX)));
  // This run names the same output as the one before and fails. The viewer's part below reads the
  // plot from that file again, so it also depends on a failed run leaving an old output alone.
  const testing_run::Result failed =
      testing_run::run(built(ORVHOST_PROGRAM), {"plot", missing, journal, "-o", out});
  EXPECT_EQ(failed.exitCode, 1) << failed.output;
  EXPECT_TRUE(holds(failed, "cannot load module " + missing));

  // The viewer: the same drawing from the folder as from an ASCII one.
  writeFile(path("plain.plt"), readFile(out));
  const std::string svg = utf8Of(pathOf(folder) / pathOf(std::string("\xE5\x9B\xBE.svg")));
  const testing_run::Result viewed = testing_run::run(built(PLOTVIEW_PROGRAM), {out, "-o", svg});
  EXPECT_EQ(viewed.exitCode, 0) << viewed.output;
  // The same bytes viewed through plain ASCII paths give the drawing to compare with, so the test
  // needs no stored SVG.
  const testing_run::Result plain =
      testing_run::run(built(PLOTVIEW_PROGRAM), {path("plain.plt"), "-o", path("plain.svg")});
  EXPECT_EQ(plain.exitCode, 0) << plain.output;
  // Two missing drawings would both read as "" and compare equal, so one of them is first shown to
  // have content.
  EXPECT_FALSE(readFile(svg).empty());
  EXPECT_TRUE(readFile(svg) == readFile(path("plain.svg")));
}

TEST_F(OrvhostRuns, MessagesNameTheBadToken) {
  // `raw` is empty where the token holds nothing a terminal would act on; the search for it is
  // then skipped, since an empty string is found in any output.
  struct Case {
    const char* name;
    std::string line;
    std::string message;  // after "j.journal:1: "
    std::string raw;      // bytes that must not reach the terminal as they are
  };
  // Escaping goes byte by byte, in lower-case hex. The bytes C2 9B are valid UTF-8, but they stand
  // for a control character that can begin a terminal command, so they are escaped, while the
  // letter in gr\xC3\xBCn passes unchanged. The "2J" is a literal of its own because \x9B would
  // otherwise take in the 2.
  const Case cases[] = {
      {"a lone number for a point", "moveTo 5", "not a point X,Y: 5", ""},
      {"a point with a word for Y", "drawLineString 0,0 1,x", "not a point X,Y: 1,x", ""},
      {"a coordinate beyond 32 bits", "moveTo 4294967296,0",
       "coordinate out of range: 4294967296,0", ""},
      {"a coordinate of very many digits", "drawLineString 0,99999999999999999999999",
       "coordinate out of range: 0,99999999999999999999999", ""},
      {"a pen beyond 32 bits", "selectPen -2147483649", "number out of range: -2147483649", ""},
      {"a number that is a word", "selectPen two", "not an integer: two", ""},
      {"a word too many", "moveTo 1,2 3,4", "extra argument (usage: moveTo X,Y): 3,4", ""},
      {"too few words", "set penX", "usage: set penX VALUE", ""},
      {"an unknown field", "set penZ 1", "unknown field: penZ", ""},
      {"a value out of a field's range", "set paperIndex 40000",
       "value out of range for paperIndex: 40000", ""},
      {"a sheet the record does not hold", "set paperSizes[7] 1 1",
       "no such entry paperSizes[I] (I from 0 to 4): paperSizes[7]", ""},
      {"a double too large", "set penOffset 1e400", "number out of range: 1e400", ""},
      {"failAlloc 0", "failAlloc 0", "not a count of 1 or more: 0", ""},
      {"an escape sequence", "selectPen \x1B[31mred", "not an integer: \\x1b[31mred", "\x1B"},
      {"bytes that are not UTF-8", "\xFF\xFE", "unknown command: \\xff\\xfe", "\xFF"},
      {"a C1 control",
       "selectPen \xC2\x9B"
       "2J",
       "not an integer: \\xc2\\x9b2J", "\xC2\x9B"},
      {"a bell and a delete", "moveTo \x07\x7F", "not a point X,Y: \\x07\\x7f", "\x07"},
      {"an escape in a field's name", "expect \x1B]0;title\x07 1",
       "unknown field: \\x1b]0;title\\x07", "\x1B"},
      {"letters of other scripts stay", "selectPen gr\xC3\xBCn", "not an integer: gr\xC3\xBCn", ""},
  };
  for (const Case& c : cases) {
    writeFile(path("j.journal"), c.line + "\n");
    const testing_run::Result r = orvhost(kPlot);
    ASSERT_TRUE(r.started) << c.name << ": " << r.error;
    EXPECT_EQ(r.exitCode, 1) << c.name << ":\n" << r.output;
    // Looks for the place and the message together, so the right text on a wrong line does not
    // pass.
    EXPECT_TRUE(holds(r, "j.journal:1: " + c.message)) << c.name;
    if (!c.raw.empty()) {
      // Searches the whole output, not just the message: a token that was escaped in one place
      // could still be repeated as it is in another.
      EXPECT_EQ(r.output.find(c.raw), std::string::npos) << c.name << ": sent raw";
    }
  }
}

}  // namespace
