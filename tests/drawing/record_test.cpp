// The drawing record: what goes in comes out, call for call and bit for bit, from memory and
// from its temporary file alike.
#include "record.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using drawing::InputPlace;
using drawing::Point2;

// Writes every call as a line, the numbers by their bits.
class Transcript : public drawing::Sink {
 public:
  std::vector<std::string> lines;

  void selectPen(int pen) override { lines.push_back("pen " + std::to_string(pen)); }
  void penWidth(double width) override { lines.push_back("width " + bits(width)); }
  void polyline(std::span<const Point2> points) override {
    std::string line = "polyline";
    for (const Point2& p : points) line += " " + bits(p.x) + "," + bits(p.y);
    lines.push_back(line);
  }
  void dot(Point2 at) override { lines.push_back("dot " + bits(at.x) + "," + bits(at.y)); }
  void newPage() override { lines.push_back("page"); }
  void end() override { lines.push_back("end"); }
  void warning(InputPlace where, std::string_view message) override {
    lines.push_back("warning " + where.text() + " " + std::string(message));
  }

 private:
  static std::string bits(double v) {
    std::ostringstream s;
    s << std::hex << std::bit_cast<std::uint64_t>(v);
    return s.str();
  }
};

// A drawing of every kind of call, with numbers that a careless store would change.
void draw(drawing::Sink& sink, int copies) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < copies; ++i) {
    sink.selectPen(i % 9 - 1);
    sink.penWidth(0.35 + i);
    const Point2 whole[] = {{0, 0}, {40000, -3}, {-2147483648.0, 2147483647.0}, {1e15, -1e15}};
    sink.polyline(whole);
    const Point2 fractions[] = {{0.1, 1.0 / 3.0}, {-0.0, 0.0}, {1e300, -1e-300}, {nan, 2.5}};
    sink.polyline(fractions);
    const Point2 beyond[] = {{1e16, 0}, {3, 4}};
    sink.polyline(beyond);
    sink.dot({-0.0, 7.0});
    sink.warning(InputPlace::byte(static_cast<std::uint64_t>(i) * 1000003u), "a warning");
    sink.warning(InputPlace::line(9), std::string(300, 'x') + std::string(1, '\0') + "end");
    sink.newPage();
  }
  sink.end();
}

TEST(Record, ReplaysEveryCallBitForBit) {
  struct Case {
    const char* name;
    std::size_t bound;
    int copies;
    bool spilled;
  };
  const Case cases[] = {
      {"in memory", drawing::Record::kDefaultMemoryBound, 3, false},
      {"a block per call", 1, 50, true},
      {"blocks of some calls", 700, 400, true},
      {"nothing but the end", 64, 0, false},
  };
  for (const Case& c : cases) {
    Transcript direct;
    draw(direct, c.copies);
    drawing::Record record(c.bound);
    draw(record, c.copies);
    ASSERT_TRUE(record.complete()) << c.name << ": " << record.failure();
    EXPECT_EQ(record.spilled(), c.spilled) << c.name;
    EXPECT_EQ(record.calls(), direct.lines.size()) << c.name;
    for (int round = 0; round < 2; ++round) {
      Transcript replayed;
      std::string error;
      EXPECT_TRUE(record.replay(replayed, nullptr, error)) << c.name << ": " << error;
      EXPECT_EQ(replayed.lines, direct.lines) << c.name << ", round " << round;
    }
  }
}

TEST(Record, WholeNumbersAreStoredCompactly) {
  drawing::Record record;
  std::vector<Point2> path;
  for (int i = 0; i < 1000; ++i) path.push_back({10000.0 + i, 5000.0 - i});
  record.polyline(path);
  // A code, a count and a byte or two a coordinate, against 16 bytes a point.
  EXPECT_LT(record.size(), 5000u) << record.size();
}

TEST(Record, BetweenStopsTheReplay) {
  drawing::Record record(512);
  draw(record, 2000);
  std::vector<std::uint64_t> seen;
  Transcript replayed;
  std::string error;
  EXPECT_FALSE(record.replay(
      replayed,
      [&](std::uint64_t played) {
        seen.push_back(played);
        return seen.size() < 3;
      },
      error));
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_LT(replayed.lines.size(), record.calls());
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]) << i;
  // Played whole, `between` ends at the record's size.
  seen.clear();
  Transcript whole;
  EXPECT_TRUE(record.replay(
      whole,
      [&](std::uint64_t played) {
        seen.push_back(played);
        return true;
      },
      error));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), record.size());
  EXPECT_EQ(whole.lines.size(), record.calls());
}

TEST(Record, ClearForgetsTheCallsAndTheFile) {
  // A folder of the test's own: other tests (and other builds) running beside it spill records
  // too.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("orv-record-test-" +
       std::to_string(std::chrono::system_clock::now().time_since_epoch().count()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto files = [&] {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().filename().string().rfind("orv-drawing-", 0) == 0) ++n;
    }
    return n;
  };
  const std::size_t before = files();
  EXPECT_EQ(before, 0u);
  {
    drawing::Record record(16, folder);
    draw(record, 10);
    ASSERT_TRUE(record.spilled());
    EXPECT_EQ(files(), before + 1);
    record.clear();
    EXPECT_EQ(files(), before);
    EXPECT_EQ(record.calls(), 0u);
    EXPECT_EQ(record.size(), 0u);
    draw(record, 10);
    EXPECT_EQ(files(), before + 1);
  }
  EXPECT_EQ(files(), before);
  std::filesystem::remove_all(folder);
}

}  // namespace
