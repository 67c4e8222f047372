// Streaming: the input may come in pieces of any size with the same result, and the reader's
// memory does not grow with the input. Memory is measured as the reader's own buffers
// (Reader::retainedBytes), not by timing or by the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "recording_sink.h"

namespace {

// Binary mode keeps line ends and control bytes as they are in the file. A file that can't be
// opened gives an empty string, which the caller has to check for.
std::string readDrawing(const std::string& name) {
  std::ifstream in(std::string(HPGL_DRAWINGS_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The reference is the same data read in one piece. Warnings are recorded with their byte offsets,
// so the comparison also catches offsets that depend on where the input was cut.
TEST(Streaming, PiecesOfAnySizeReadTheSame) {
  for (const char* name : {"jemgreen__XANADU-PLT-test.plt", "vk2bea__HP8595E-FM.hpgl"}) {
    const std::string data = readDrawing(name);
    ASSERT_FALSE(data.empty()) << name;
    const std::vector<std::string> whole = hpgl_test::play(data).lines;
    // Pieces of one byte cut inside every command, number and escape sequence; 2 and 7 shift the
    // cuts, and the large sizes hold many commands at once.
    for (std::size_t piece : {1u, 2u, 7u, 4096u, 65536u}) {
      hpgl_test::RecordingSink sink;
      hpgl::Reader reader(hpgl::Device{}, sink);
      for (std::size_t i = 0; i < data.size(); i += piece) reader.feed(data.substr(i, piece));
      reader.finish();
      EXPECT_EQ(sink.lines, whole) << name << " in pieces of " << piece;
    }
  }
}

// Counts what comes out, keeping nothing.
class CountingSink final : public hpgl::Sink {
 public:
  void selectPen(int) override {}
  void penWidth(double) override {}
  void polyline(std::span<const hpgl::Point2> points) override { this->points += points.size(); }
  void dot(hpgl::Point2) override { ++points; }
  void newPage() override { ++pages; }
  void end() override {}
  void warning(hpgl::InputPlace, std::string_view) override { ++warnings; }
  std::uint64_t points = 0;
  std::uint64_t pages = 0;
  std::uint64_t warnings = 0;
};

// A plot file made on the fly, block by block: every kind of command and wrapper, and now and
// then a command that runs on for megabytes (a list of a million points, a long encoded
// polyline, a long comment, PCL data).
class Generator {
 public:
  // Output depends on the block counter alone, so each run produces the same bytes. The kind is
  // taken before the counter goes up, x and y after: the first block has kind 0, x = 37 and y =
  // 53. Kinds 10 and 11 share the default branch.
  std::string next() {
    std::string b;
    const int kind = block_++ % 12;
    const int x = (block_ * 37) % 11000;
    const int y = (block_ * 53) % 8000;
    switch (kind) {
      case 0:
        b = "IN;SP" + std::to_string(block_ % 9) + ";PW0." + std::to_string(block_ % 9) + ";";
        break;
      case 1:
        b = "PU" + std::to_string(x) + "," + std::to_string(y) + ";PD";
        for (int i = 0; i < 60; ++i)
          b +=
              std::to_string((x + i * 13) % 11880) + "," + std::to_string((y + i * i) % 8400) + ",";
        b += "0,0;";
        break;
      case 2:
        // The flags make the first pair a pen-up move to the absolute point x,y; the hundred pairs
        // after it are small relative steps with the pen down.
        b = "PE<=" + hpgl_test::encodePe(x) + hpgl_test::encodePe(y);
        for (int i = 0; i < 100; ++i)
          b += hpgl_test::encodePe(i % 21 - 10) + hpgl_test::encodePe(i % 13 - 6);
        b += ";";
        break;
      case 3:
        b = "LT" + std::to_string(block_ % 17 - 8) + ",3,1;PA" + std::to_string(x) + "," +
            std::to_string(y) + ";CI150;LT;";
        break;
      case 4:
        b = "PU" + std::to_string(x) + "," + std::to_string(y) + ";FT" +
            std::to_string(block_ % 4 + 1) + ",40,30;RR300,200;EW200,0,120;";
        break;
      case 5:
        b = "PM0;PD" + std::to_string(x + 200) + "," + std::to_string(y) + "," + std::to_string(x) +
            "," + std::to_string(y + 300) + ";PM2;FP;EP;";
        break;
      case 6:
        // The byte 3 ends the label; without it the following blocks would be read as label text.
        b = "SI0.2,0.3;DI1,1;LBStreamed label " + std::to_string(block_) + "\x03";
        break;
      case 7:
        // Leaves HP-GL/2 for PCL, sends a raster row of exactly the 40 bytes it announces, and
        // comes back.
        b = "\x1B%1A\x1B*b40W" + std::string(40, '\xAA') + "\x1B%1B";
        break;
      case 8:
        b = "\x1B%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\n" + std::string(64, '\0');
        break;
      case 9:
        b = "IP0,0,5000,5000;SC0,100,0,100;PA10,10;PD90,90;SC;IP;RO" +
            std::to_string(block_ % 4 * 90) + ";PG;";
        break;
      default:
        b = "OS;OP;stray text ";
        break;
    }
    return b;
  }

  // One command that goes on for about `bytes`, in pieces of `piece`.
  template <typename F>
  void longCommand(int which, std::size_t bytes, std::size_t piece, F&& feed) {
    // Kind 3 states its length up front, while the others run until a terminator.
    std::string head = which == 0   ? "PU0,0;PD"
                       : which == 1 ? "PE"
                       : which == 2 ? "CO\""
                                    : "\x1B*b" + std::to_string(bytes) + "W";
    feed(head);
    std::size_t sent = 0;
    int i = 0;
    while (sent < bytes) {
      std::string p;
      while (p.size() < piece) {
        switch (which) {
          case 0:
            p += std::to_string(i % 11880) + "," + std::to_string((i * 7) % 8400) + ",";
            break;
          case 1:
            p += hpgl_test::encodePe(i % 7 - 3) + hpgl_test::encodePe(i % 5 - 2);
            break;
          default:
            p += "comment text, ";
            break;
        }
        // The counter runs on across pieces, so the values carry on where the last piece stopped.
        ++i;
      }
      // PCL data must match the announced count, or the surplus would be read as commands. A piece
      // here is 293 * 14 = 4102 bytes; for 2 MiB, 511 of them leave 1030 bytes for the last. The
      // other kinds may run over by part of a piece.
      if (which == 3) p.resize(std::min(p.size(), bytes - sent));
      sent += p.size();
      feed(p);
    }
    // The list so far ends in a comma, so a last pair completes it before the semicolon.
    if (which == 0) feed("0,0;");
    if (which == 1) feed(";");
    if (which == 2) feed("\";");
  }

 private:
  int block_ = 0;
};

// Compares the most the reader held during the first tenth of the input with the most it held at
// any sample.
TEST(Streaming, MemoryDoesNotGrowWithTheInput) {
  constexpr std::uint64_t kTotal = 100ull << 20;  // bytes of input
  constexpr std::size_t kPiece = 64 << 10;
  CountingSink sink;
  hpgl::Reader reader(hpgl::Device{}, sink);
  std::size_t earlyMax = 0;  // over the first tenth
  std::size_t overallMax = 0;
  std::string buffer;
  // Collects at least 64 KiB before feeding, and samples the reader's buffers after each such
  // feed.
  auto feed = [&](const std::string& bytes) {
    buffer += bytes;
    if (buffer.size() < kPiece) return;
    reader.feed(buffer);
    buffer.clear();
    const std::size_t retained = reader.retainedBytes();
    overallMax = std::max(overallMax, retained);
    // Stops following the maximum once a tenth is read. Four rounds, one with each kind of long
    // command, come to roughly 9 million bytes and fit within that tenth, so every kind has had
    // its effect by then.
    if (reader.bytesRead() < kTotal / 10) earlyMax = overallMax;
  };
  Generator gen;
  int round = 0;
  // Bytes still waiting in the buffer count too, so the total is reached once the rest is fed
  // below.
  while (reader.bytesRead() + buffer.size() < kTotal) {
    for (int i = 0; i < 2000; ++i) feed(gen.next());
    gen.longCommand(round++ % 4, 2u << 20, 4096, feed);
  }
  reader.feed(buffer);
  const hpgl::Summary& s = reader.finish();
  EXPECT_GE(s.bytes, kTotal);
  EXPECT_GT(sink.points, 1000000u);
  EXPECT_GT(sink.pages, 100u);
  EXPECT_GT(earlyMax, 0u);
  // overallMax can't be below earlyMax, so this asks for no growth at all, not for slow growth.
  EXPECT_LE(overallMax, earlyMax) << "the reader's buffers grew after the first tenth";
  EXPECT_LE(overallMax, 256u << 10) << "the reader held " << overallMax << " bytes";
  RecordProperty("bytesHeldAtMost", std::to_string(overallMax));
}

}  // namespace
