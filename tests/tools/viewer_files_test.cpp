// The viewers as a user meets them, through their files: the input read through a window of a
// fixed size, refusals of what cannot be shown (a folder, an empty file, a cut stream, a plot
// begun inside a plot, a page too large) with the byte offset and nothing written, one output
// file for each plot or page, outputs that appear whole or not at all, and an output that would
// overwrite the input refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "output_files.h"
#include "plot_svg_files.h"
#ifndef _WIN32
#include "pcl_png_files.h"
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Bytes = std::vector<std::uint8_t>;

// A folder of its own for each test, removed at the end.
class ViewerFiles : public ::testing::Test {
 protected:
  // The folder is named after the running test, so tests do not share files. Leftovers of an
  // interrupted run are removed first.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / (std::string("viewer_files_") + info->name());
    fs::remove_all(dir_);
    // create_directories returns false when the folder already exists, so this also proves that
    // the removal above worked.
    ASSERT_TRUE(fs::create_directories(dir_)) << dir_;
  }
  void TearDown() override {
    // With an error_code, remove_all reports a failure instead of throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path path(const std::string& name) const { return dir_ / name; }

  // Replaces a file of the same name. Binary mode keeps a 0x0A byte from being turned into two on
  // Windows, and the stream closes on return, so the file is complete for the caller.
  fs::path write(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path(name);
  }

  // A file that cannot be opened reads as an empty string, with no error of its own.
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
      found.push_back(e.path().filename().string());
    }
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared with a fixed list.
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path dir_;
};

// Works from the string's length, so zero bytes inside a job are kept.
Bytes bytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

TEST_F(ViewerFiles, TheReaderReadsAFileLargerThanItsWindowAndSeeks) {
  Bytes pattern(200000);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // i * 7 alone would repeat every 256 bytes and hide a block taken from the wrong place. The
    // second term shifts the pattern: byte 0 is 0, while byte 65536 is 261 modulo 256, which is 5.
    pattern[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  }
  const fs::path file = write("big.bin", pattern);
  viewers::ByteReader in;
  std::string error;
  ASSERT_TRUE(in.open(file, error)) << error;
  EXPECT_EQ(in.size(), pattern.size());
  Bytes got;
  // next returns false both at the end and on a failure, so atEnd and failed are checked
  // afterwards to tell which it was.
  for (std::uint8_t b = 0; in.next(b);) got.push_back(b);
  EXPECT_TRUE(got == pattern) << "read " << got.size() << " bytes";
  EXPECT_TRUE(in.atEnd());
  EXPECT_FALSE(in.failed());
  // Blocks across the window's edges, after seeks back and forth.
  for (const std::uint64_t at : {65530ull, 0ull, 131070ull, 199990ull, 65536ull}) {
    // The ten bytes from 65530 cross 65536, those from 131070 cross 131072, and those from 199990
    // end exactly at the file's size of 200000, which must still succeed.
    in.seek(at);
    std::uint8_t block[10] = {};
    ASSERT_TRUE(in.read(block, sizeof block)) << at;
    EXPECT_TRUE(std::equal(block, block + 10, pattern.begin() + static_cast<std::ptrdiff_t>(at)))
        << at;
    EXPECT_EQ(in.offset(), at + 10);
  }
  // Asks for ten bytes where five are left: read gives the whole block or refuses, never a part of
  // it.
  in.seek(199995);
  std::uint8_t block[10];
  EXPECT_FALSE(in.read(block, sizeof block)) << "only 5 bytes remain";
  EXPECT_EQ(in.offset(), 199995u) << "a read that fails takes nothing";
}

TEST_F(ViewerFiles, TheReaderRefusesWhatIsNoFile) {
  struct Case {
    const char* name;
    fs::path path;
    std::string message;
  };
  // The folder has to exist, or its case would be refused as a missing file instead.
  fs::create_directory(path("a folder"));
  const Case cases[] = {
      {"a folder", path("a folder"), "a folder, not a file"},
      {"no such file", path("nothing here"), "no such file"},
  };
  for (const Case& c : cases) {
    viewers::ByteReader in;
    std::string error;
    EXPECT_FALSE(in.open(c.path, error)) << c.name;
    EXPECT_EQ(error, c.message) << c.name;
    EXPECT_EQ(in.size(), 0u) << c.name;
  }
}

TEST_F(ViewerFiles, OutputsAppearOnlyWhenCommitted) {
  write("kept.txt", bytesOf("old"));
  {
    // Goes out of scope without a commit, which must discard the new text and its temporary file.
    viewers::OutputFiles files;
    std::string error;
    // open returns a plain pointer that the test does not delete, or null with the reason in
    // error.
    std::ofstream* out = files.open(path("kept.txt"), error);
    ASSERT_NE(out, nullptr) << error;
    *out << "new, but never committed";
  }
  EXPECT_EQ(read(path("kept.txt")), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"kept.txt"}) << "no temporary file is left";

  // Two outputs are opened before a single commit, to show that they appear together.
  viewers::OutputFiles files;
  std::string error;
  *files.open(path("kept.txt"), error) << "first";
  *files.open(path("second.txt"), error) << "second";
  EXPECT_EQ(read(path("kept.txt")), "old") << "nothing replaced before the commit";
  ASSERT_TRUE(files.commit(error)) << error;
  EXPECT_EQ(read(path("kept.txt")), "first");
  EXPECT_EQ(read(path("second.txt")), "second");
  EXPECT_EQ(names(), (std::vector<std::string>{"kept.txt", "second.txt"}));

  viewers::OutputFiles nowhere;
  // A missing folder is refused when the output is opened, not at the commit, and is not created.
  EXPECT_EQ(nowhere.open(path("no folder") / "x.svg", error), nullptr);
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

// The index counts from 0 but the names count from 1: index 0 keeps the name and index 9 gives
// -10. The number goes before the last extension only, so a.b.png becomes a.b-10.png.
TEST_F(ViewerFiles, NumberedPathsGoBesideTheFirst) {
  EXPECT_EQ(viewers::numberedPath(path("out.svg"), 0), path("out.svg"));
  EXPECT_EQ(viewers::numberedPath(path("out.svg"), 1), path("out-2.svg"));
  EXPECT_EQ(viewers::numberedPath(path("a.b.png"), 9), path("a.b-10.png"));
  EXPECT_EQ(viewers::numberedPath(path("plain"), 2), path("plain-3"));
}

// Each stream that plotview must refuse: the message and its offset, no drawing written, an
// older drawing left as it was, no temporary file left behind.
TEST_F(ViewerFiles, PlotviewRefusesWhatItCannotShowAndWritesNothing) {
  struct Case {
    const char* name;
    Bytes stream;
    std::string message;
  };
  // A stream cut between commands is reported at its end, so eight bytes give offset 8; one cut
  // inside a command is reported where that command starts, so the 0x40 in the third case gives
  // offset 2. An unfinished plot is also named by the offset of its own 0x06, which is 3 for the
  // second plot of the fifth case.
  const Case cases[] = {
      {"an empty file", {}, "offset 0: the stream is empty"},
      {"cut at a command boundary inside a plot",
       {0x06, 0x00, 0x02, 0x70, 0x01, 0x20, 0x05, 0x05},
       "offset 8: the stream ends inside the plot begun at offset 0, without its END_PLOT"},
      {"cut inside a command", {0x06, 0x01, 0x40, 0x00, 0x05}, "offset 2: the stream ends inside"},
      {"cut inside the second plot",
       {0x06, 0x0F, 0x06, 0x01, 0x20, 0x01},
       "offset 4: the stream ends inside SHORT_MOVE"},
      {"the second plot without its end",
       {0x06, 0x0F, 0x03, 0x06, 0x01},
       "offset 5: the stream ends inside the plot begun at offset 3"},
      {"a plot begun inside a plot", {0x06, 0x01, 0x06, 0x0F}, "offset 2: BEGIN_PLOT inside"},
      {"no plot", {0x03}, "offset 1: no plot in the stream"},
      {"a move outside a plot", {0x06, 0x0F, 0x20, 0x01, 0x01}, "offset 2: SHORT_MOVE outside"},
  };
  for (const Case& c : cases) {
    const fs::path input = write("stream.plt", c.stream);
    // Put back for every case, so that each starts with an older drawing that must survive.
    write("out.svg", bytesOf("older drawing"));
    viewers::ByteReader in;
    std::string error;
    ASSERT_TRUE(in.open(input, error)) << c.name << ": " << error;
    plotview::PlotterState end;
    EXPECT_FALSE(plotview::writePlotDrawings(in, input, path("out.svg"), end, error)) << c.name;
    // The expected text is only the start of the message, so the wording after it may change
    // freely.
    EXPECT_EQ(error.substr(0, c.message.size()), c.message) << c.name << ": " << error;
    EXPECT_EQ(read(path("out.svg")), "older drawing") << c.name;
    // Holds for the cases with a complete first plot as well: its drawing must not appear when a
    // later plot is refused.
    EXPECT_EQ(names(), (std::vector<std::string>{"out.svg", "stream.plt"})) << c.name;
  }
}

TEST_F(ViewerFiles, PlotviewWritesOneDrawingForEachPlot) {
  // Three plots: one line, none, two lines; an end prompt after the first.
  const Bytes stream = {0x06, 0x01, 0x20, 0x05, 0x00, 0x00, 0x0F, 0x03,  // plot 1
                        0x06, 0x00, 0x0F,                                // plot 2
                        0x06, 0x01, 0x20, 0x00, 0x07, 0x20, 0x07, 0x00, 0x00, 0x0F};
  const fs::path input = write("three.plt", stream);
  viewers::ByteReader in;
  std::string error;
  ASSERT_TRUE(in.open(input, error)) << error;
  plotview::PlotterState end;
  ASSERT_TRUE(plotview::writePlotDrawings(in, input, path("p.svg"), end, error)) << error;
  // The final state counts over the whole stream, not just the last plot: 1 + 0 + 2 lines make 3
  // segments.
  EXPECT_EQ(end.plotsBegun, 3);
  EXPECT_EQ(end.segmentCount, 3u);
  // '-' sorts before '.', so p-2.svg and p-3.svg come ahead of p.svg.
  EXPECT_EQ(names(), (std::vector<std::string>{"p-2.svg", "p-3.svg", "p.svg", "three.plt"}));
  struct Drawing {
    const char* file;
    std::vector<std::string> lines;
  };
  // A move of 7 upwards appears as y = -7, because y grows downwards in SVG. The third drawing
  // starts at 0,0 again although the first plot ended at 5,0. A plot without lines still gets its
  // file.
  const Drawing drawings[] = {
      {"p.svg", {"<line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"0\""}},
      {"p-2.svg", {}},
      {"p-3.svg",
       {"<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"-7\"",
        "<line x1=\"0\" y1=\"-7\" x2=\"7\" y2=\"-7\""}},
  };
  for (const Drawing& d : drawings) {
    const std::string svg = read(path(d.file));
    std::size_t lines = 0;
    // Counts every line element, so that an extra line fails the test as well as a missing one.
    for (std::size_t at = svg.find("<line"); at != std::string::npos;
         at = svg.find("<line", at + 1)) {
      ++lines;
    }
    EXPECT_EQ(lines, d.lines.size()) << d.file << ":\n" << svg;
    for (const std::string& line : d.lines) {
      EXPECT_NE(svg.find(line), std::string::npos) << d.file << " lacks " << line << ":\n" << svg;
    }
    // The closing tags are 12 characters long. The size is tested first because the unsigned
    // subtraction would wrap around for a shorter file.
    EXPECT_TRUE(svg.size() > 12 && svg.compare(svg.size() - 12, 12, "</g>\n</svg>\n") == 0)
        << d.file << " is not a whole drawing:\n"
        << svg;
  }
}

TEST_F(ViewerFiles, AViewerNeverWritesOverItsInput) {
  struct Case {
    const char* name;
    Bytes stream;
    std::string input;
    std::string out;
  };
  const Bytes onePlot = {0x06, 0x0F};
  const Bytes twoPlots = {0x06, 0x0F, 0x06, 0x0F};
  // In the second case the name clashes only at the second plot: s.svg with index 1 becomes
  // s-2.svg, which is the input. Checking the name given with -o alone would miss it.
  const Case cases[] = {
      {"-o names the input", onePlot, "s.svg", "s.svg"},
      {"the second drawing would be the input", twoPlots, "s-2.svg", "s.svg"},
  };
  for (const Case& c : cases) {
    const fs::path input = write(c.input, c.stream);
    {
      // The inner scope ends the reader before the input is read back and removed, since some
      // systems refuse to delete a file that is still open.
      viewers::ByteReader in;
      std::string error;
      ASSERT_TRUE(in.open(input, error)) << c.name << ": " << error;
      plotview::PlotterState end;
      EXPECT_FALSE(plotview::writePlotDrawings(in, input, path(c.out), end, error)) << c.name;
      EXPECT_NE(error.find("is the input itself"), std::string::npos) << c.name << ": " << error;
    }
    EXPECT_TRUE(read(input) == std::string(c.stream.begin(), c.stream.end())) << c.name;
    // Keeps the first case's s.svg from lying at the output path of the second.
    fs::remove(input);
  }
}

#ifndef _WIN32
// Split in two because a hex escape takes every hex digit that follows: the E would become part of
// the escape if it stood in the same literal. The constants below are built from this one, so it
// must stay above them.
const std::string kReset = "\x1B"s + "E";
// 32 bytes long, with ESC*r8S at offset 22; the offsets in the cases below are counted from these
// lengths.
const std::string kCmy8 = kReset + "\x1B*t300R\x1B*r-3U\x1B*p0x0Y\x1B*r8S\x1B*r1A"s;
// One row of 8 pixels in three planes of one byte each, 18 bytes in all; the W closes the row. The
// s suffix is needed because the data holds zero bytes, at which a plain literal would end.
const std::string kRow = "\x1B*b1V\x80\x1B*b1V\x00\x1B*b1W\x00"s;
// 6 bytes long, so a job of one row ends at 32 + 18 + 6 = 56, and a further reset takes it to 58.
const std::string kEnd = "\x1B*rB"s + kReset;

TEST_F(ViewerFiles, PclviewRefusesWhatItCannotShowAndWritesNothing) {
  struct Case {
    const char* name;
    std::string job;
    std::uint64_t maxPixels;
    std::string message;
  };
  const std::uint64_t dflt = pclview::ReadLimits::kDefaultMaxPixels;
  // With a limit of 16 pixels, two rows of 8 just fit and the third makes 24; it is refused at 32
  // + 2 * 18 = 68, where its data begins. With a limit of 7, the width of 8 is refused before any
  // row arrives. A declared height is refused at its own command too: 1000000 * 1000000 pixels are
  // far over the default limit.
  const Case cases[] = {
      {"an empty file", "", dflt, "offset 0: the file is empty"},
      {"cut at a command boundary", kCmy8 + kRow, dflt,
       "offset 50: the job ends without its closing printer reset"},
      {"cut inside a command", kCmy8 + kRow + "\x1B*b"s, dflt, "offset 50: truncated command"},
      {"cut inside a row's data", kCmy8 + "\x1B*b4V\x80"s, dflt, "offset 32: ESC*b4V: its data"},
      {"a second job cut", kCmy8 + kRow + kEnd + kReset, dflt,
       "offset 58: the job ends without its closing printer reset"},
      {"a row wider than is read", kReset + "\x1B*r-3U\x1B*r2000000000S"s, dflt,
       "offset 8: ESC*r2000000000S: a row of 2000000000 pixels is wider than the 1048576"},
      {"a declared height past the limit", kReset + "\x1B*r-3U\x1B*r1000000S\x1B*r1000000T"s, dflt,
       "offset 19: ESC*r1000000T: the page is larger than the limit of 268435456 pixels"},
      {"rows past a limit given", kCmy8 + kRow + kRow + kRow + kEnd, 16,
       "offset 68: row 3 makes the page larger than the limit of 16 pixels a page"},
      {"a width past a limit given", kCmy8, 7, "offset 22: ESC*r8S: the page is larger"},
      {"a page without rows", kCmy8 + kEnd, dflt, "offset 0: page 1 has no rows"},
      {"text", "hello", dflt, "offset 0: byte 0x68 outside a command"},
  };
  for (const Case& c : cases) {
    const fs::path input = write("job.pcl", bytesOf(c.job));
    write("out.png", bytesOf("older image"));
    viewers::ByteReader in;
    std::string error;
    ASSERT_TRUE(in.open(input, error)) << c.name << ": " << error;
    pclview::ReadLimits limits;
    limits.maxPixels = c.maxPixels;
    std::vector<pclview::Page> pages;
    EXPECT_FALSE(pclview::writePageImages(in, input, path("out.png"), limits, pages, error))
        << c.name;
    EXPECT_EQ(error.substr(0, c.message.size()), c.message) << c.name << ": " << error;
    EXPECT_EQ(read(path("out.png")), "older image") << c.name;
    // Neither a temporary file nor a numbered image may be left, even where a first page was
    // complete before the cut.
    EXPECT_EQ(names(), (std::vector<std::string>{"job.pcl", "out.png"})) << c.name;
  }
}

TEST_F(ViewerFiles, PclviewWritesOneImageForEachPage) {
  // The pages have one and two rows, so their heights show that they were kept apart and their
  // images must differ.
  const std::string job = kCmy8 + kRow + kEnd + kCmy8 + kRow + kRow + kEnd;
  const fs::path input = write("two.pcl", bytesOf(job));
  viewers::ByteReader in;
  std::string error;
  ASSERT_TRUE(in.open(input, error)) << error;
  std::vector<pclview::Page> pages;
  ASSERT_TRUE(
      pclview::writePageImages(in, input, path("page.png"), pclview::ReadLimits{}, pages, error))
      << error;
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].height, 1);
  EXPECT_EQ(pages[1].height, 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"page-2.png", "page.png", "two.pcl"}));
  // A PNG file starts with a byte that is not a letter, followed by the letters PNG, hence the
  // start at 1.
  EXPECT_EQ(read(path("page.png")).substr(1, 3), "PNG");
  EXPECT_NE(read(path("page.png")), read(path("page-2.png")));

  // -o naming the input.
  in.seek(0);
  // The input's own path is given as the output, and the job must come back unchanged below.
  EXPECT_FALSE(pclview::writePageImages(in, input, input, pclview::ReadLimits{}, pages, error));
  EXPECT_NE(error.find("is the input itself"), std::string::npos) << error;
  EXPECT_EQ(read(input), job);
}
#endif

}  // namespace
