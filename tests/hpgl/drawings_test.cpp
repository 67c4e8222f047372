// The public drawings of samples/drawings: each one is read whole with no warning, and draws
// what its commands say, where they say it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "recording_sink.h"

namespace {

std::string readFile(const std::string& name) {
  std::ifstream in(std::string(HPGL_DRAWINGS_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot open " << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ISO A0 landscape: room for every drawing at its true size.
hpgl::Device a0() {
  hpgl::Device d;
  d.width = 47560;
  d.height = 33640;
  return d;
}

struct Drawing {
  const char* file;
  std::uint64_t minPolylines;
  hpgl::Rect vectors;  // the extent of its plotted vectors (labels may reach further)
  const char* skipped;
  // Whether it draws below y = 0, which the sheet cuts off: 1 yes, 0 no, -1 not checked (its
  // labels touch the lower edge, as the label font places them).
  int belowTheSheet;
};

TEST(Drawings, TheManifestListsEveryDrawing) {
  std::istringstream manifest(readFile("MANIFEST.tsv"));
  std::string line;
  std::getline(manifest, line);
  EXPECT_EQ(line.substr(0, 22), "file\trepo\tpath\tcommit\t") << line;
  int files = 0;
  while (std::getline(manifest, line)) {
    if (line.empty()) continue;
    const std::string name = line.substr(0, line.find('\t'));
    std::istringstream fields(line);
    std::vector<std::string> f;
    std::string field;
    while (std::getline(fields, field, '\t')) f.push_back(field);
    ASSERT_GE(f.size(), 6u) << line;
    EXPECT_FALSE(f[4].empty()) << name << " has no licence";
    EXPECT_EQ(std::to_string(readFile(name).size()), f[5]) << name;
    ++files;
  }
  EXPECT_EQ(files, 11);  // 5 HP-GL files, 6 DXF drawings
}

TEST(Drawings, EachPlaysWhole) {
  const Drawing drawings[] = {
      {"jemgreen__XANADU-PLT-test.plt", 40, {2284, 1026, 9644, 7255}, "", 0},
      {"jemgreen__XANADU-PLT-test2.plt", 40, {2284, 1026, 9644, 7255}, "skipped: EC x1", 0},
      {"vk2bea__Cassini.hpgl", 1400, {1085, 0, 15281, 10900}, "", 1},
      {"vk2bea__HP8595E-FM.hpgl", 20, {0, 1025, 14466, 11507}, "skipped: OP x1", -1},
      {"vk2bea__hp.hpgl", 25, {400, 4500, 11653, 6714}, "", 0},
  };
  for (const Drawing& d : drawings) {
    const std::string data = readFile(d.file);
    const hpgl_test::Played p = hpgl_test::play(data, a0());
    const hpgl::Summary& s = p.summary;
    EXPECT_TRUE(s.heldHpgl()) << d.file;
    EXPECT_EQ(s.bytes, data.size()) << d.file;
    EXPECT_EQ(s.warnings, 0u) << d.file << hpgl_test::listed(hpgl_test::warnings(p.lines));
    EXPECT_EQ(s.pages, 1) << d.file;
    EXPECT_GE(s.polylines, d.minPolylines) << d.file;
    if (d.belowTheSheet >= 0) {
      EXPECT_EQ(s.sheetClipped > 0, d.belowTheSheet == 1) << d.file << ": " << s.sheetClipped;
    }
    EXPECT_EQ(s.skippedLine(), d.skipped) << d.file;
    ASSERT_TRUE(s.hasInk) << d.file;
    EXPECT_LE(s.inkBounds.xMin, d.vectors.xMin + 1) << d.file;
    EXPECT_LE(s.inkBounds.yMin, d.vectors.yMin + 1) << d.file;
    EXPECT_GE(s.inkBounds.xMax, d.vectors.xMax - 1) << d.file;
    EXPECT_GE(s.inkBounds.yMax, d.vectors.yMax - 1) << d.file;
    EXPECT_GE(s.inkBounds.xMin, 0.0) << d.file;
    EXPECT_GE(s.inkBounds.yMin, 0.0) << d.file;
  }
}

// The two XANADU files are one drawing: one sent as a PJL job with PCL escapes, RO90, IR, a
// 600 dpi scale and 8-bit encoded polylines; the other in plotter units with 7-bit ones. Read
// right, both give the same vectors.
TEST(Drawings, BothXanaduFilesDrawTheSame) {
  const hpgl_test::Played wrapped = hpgl_test::play(readFile("jemgreen__XANADU-PLT-test.plt"));
  const hpgl_test::Played plain = hpgl_test::play(readFile("jemgreen__XANADU-PLT-test2.plt"));
  const std::vector<std::string> a = hpgl_test::drawing(wrapped.lines);
  const std::vector<std::string> b = hpgl_test::drawing(plain.lines);
  ASSERT_EQ(a.size(), b.size());
  auto numbers = [](const std::string& line) {
    std::vector<double> v;
    std::string token;
    std::istringstream in(line.substr(line.find(' ') + 1));
    while (std::getline(in, token, ' ')) {
      const std::size_t comma = token.find(',');
      if (comma == std::string::npos) continue;
      v.push_back(std::stod(token.substr(0, comma)));
      v.push_back(std::stod(token.substr(comma + 1)));
    }
    return v;
  };
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::vector<double> x = numbers(a[i]);
    const std::vector<double> y = numbers(b[i]);
    ASSERT_EQ(x.size(), y.size()) << i << "\n" << a[i] << "\n" << b[i];
    for (std::size_t k = 0; k < x.size(); ++k) {
      EXPECT_NEAR(x[k], y[k], 1.0) << "line " << i << ", number " << k;
    }
  }
}

}  // namespace
