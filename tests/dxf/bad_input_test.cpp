// Bad input: cut short anywhere, bytes changed anywhere, group codes out of place, missing
// ENDSEC and EOF, values not finite or huge, absurd counts, blocks that insert themselves,
// nesting a thousand deep, arrays of a billion cells. The reader draws what is valid, warns
// with the line (or byte), and keeps its promises to the sink whatever comes.
#include <gtest/gtest.h>

#include <cmath>

#include "dxf_recording_sink.h"

namespace {

using dxf_test::drawingFile;
using dxf_test::groups;
using dxf_test::listed;
using Lines = std::vector<std::string>;

// Checks every call against the sink's contract.
class CheckingSink final : public drawing::Sink {
 public:
  void selectPen(int pen) override { check(pen >= 1 && pen <= 8, "pen " + std::to_string(pen)); }
  void penWidth(double width) override {
    check(std::isfinite(width) && width >= 0.0, "width " + std::to_string(width));
  }
  void polyline(std::span<const drawing::Point2> points) override {
    check(points.size() >= 2, "a polyline of " + std::to_string(points.size()) + " points");
    for (std::size_t i = 0; i < points.size(); ++i) {
      finite(points[i]);
      if (i > 0) check(!(points[i] == points[i - 1]), "repeated point in a polyline");
    }
    ++drawn;
  }
  void dot(drawing::Point2 at) override {
    finite(at);
    ++drawn;
  }
  void newPage() override { check(false, "a DXF drawing has one page"); }
  void end() override {
    check(!ended, "two ends");
    ended = true;
  }
  void warning(drawing::InputPlace where, std::string_view) override {
    check(where.unit == drawing::InputPlace::Unit::LINE ? where.at <= lines + 1 : where.at <= bytes,
          "a warning beyond the input: " + where.text());
  }
  void finite(drawing::Point2 p) {
    check(
        std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= 1e9 && std::fabs(p.y) <= 1e9,
        "a point out of range");
  }
  void check(bool ok, const std::string& what) {
    if (!ok && fault.empty()) fault = what;
    if (ended && what != "two ends" && fault.empty()) fault = "a call after the end: " + what;
  }
  std::string fault;
  bool ended = false;
  std::uint64_t drawn = 0;
  std::uint64_t lines = 0;
  std::uint64_t bytes = 0;
};

std::string checkedRun(std::string_view input, dxf::ReaderOptions options = {}) {
  CheckingSink sink;
  sink.bytes = input.size();
  sink.lines = static_cast<std::uint64_t>(std::count(input.begin(), input.end(), '\n'));
  dxf::Reader reader(sink, options);
  reader.feed({reinterpret_cast<const std::uint8_t*>(input.data()), input.size()});
  reader.finish();
  if (!sink.ended) return "no end";
  return sink.fault;
}

std::string block(const std::string& name, const std::string& body) {
  return groups({{0, "BLOCK"}, {2, name}, {10, "0"}, {20, "0"}}) + body + groups({{0, "ENDBLK"}});
}
std::string insert(const std::string& name, const std::string& extra = "") {
  return groups({{0, "INSERT"}, {2, name}, {10, "0"}, {20, "0"}}) + extra;
}
const std::string kLine = groups({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});

// A small drawing with most of what the reader holds: tables, a block, an insert with
// attributes, a polyline, a hatch, a spline, text.
std::string sampler() {
  return drawingFile(
      insert("B", groups({{66, "1"}})) +
          groups({{0, "ATTRIB"}, {10, "0"},     {20, "0"},       {40, "1"},    {1, "v"},
                  {2, "T"},      {0, "SEQEND"}, {0, "POLYLINE"}, {70, "1"},    {40, "0.2"},
                  {0, "VERTEX"}, {10, "0"},     {20, "0"},       {42, "0.5"},  {0, "VERTEX"},
                  {10, "2"},     {20, "0"},     {0, "SEQEND"},   {0, "HATCH"}, {70, "1"},
                  {91, "1"},     {92, "2"},     {72, "0"},       {73, "1"},    {93, "3"},
                  {10, "0"},     {20, "0"},     {10, "1"},       {20, "0"},    {10, "0"},
                  {20, "1"},     {0, "SPLINE"}, {71, "2"},       {10, "0"},    {20, "0"},
                  {10, "1"},     {20, "1"},     {10, "2"},       {20, "0"},    {0, "TEXT"},
                  {10, "0"},     {20, "0"},     {40, "1"},       {1, "Ab%%d"}}),
      block("B", kLine + groups({{0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "1"}})),
      groups({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "0"}, {62, "7"}, {0, "ENDTAB"}}));
}

TEST(BadInput, CutShortAnywhere) {
  const std::string whole = sampler();
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    const std::string fault = checkedRun(std::string_view(whole).substr(0, cut));
    ASSERT_EQ(fault, "") << "cut at byte " << cut;
  }
}

TEST(BadInput, BytesChangedAnywhere) {
  const std::string whole = sampler();
  for (std::size_t at = 0; at < whole.size(); ++at) {
    for (char c : {'\n', '0', '9', '-', 'x', '\0', '\xFF'}) {
      std::string bad = whole;
      bad[at] = c;
      const std::string fault = checkedRun(bad);
      ASSERT_EQ(fault, "") << "byte " << at << " changed to " << int(c);
    }
  }
}

struct Row {
  const char* name;
  std::string input;
  Lines warnings;     // texts the warnings must hold, in order
  std::size_t drawn;  // drawing calls that still come (kSome: at least one)
};
constexpr std::size_t kSome = static_cast<std::size_t>(-1);

class Warned : public testing::TestWithParam<Row> {};

TEST_P(Warned, WarnsAndDrawsWhatIsValid) {
  const Row& row = GetParam();
  dxf::ReaderOptions options;
  options.maxBlockEntities = 10000;
  const auto played = dxf_test::play(row.input, options);
  const Lines warnings = dxf_test::warnings(played.lines);
  std::size_t next = 0;
  for (const std::string& w : warnings) {
    if (next < row.warnings.size() && w.find(row.warnings[next]) != std::string::npos) ++next;
  }
  EXPECT_EQ(next, row.warnings.size())
      << "missing \"" << row.warnings[std::min(next, row.warnings.size() - 1)] << "\"; received:\n"
      << listed(played.lines);
  const std::size_t drawn = dxf_test::drawing(played.lines).size();
  if (row.drawn == kSome) {
    EXPECT_GT(drawn, 0u);
  } else {
    EXPECT_EQ(drawn, row.drawn) << listed(played.lines);
  }
  EXPECT_EQ(checkedRun(row.input, options), "");
}

std::string selfNested(int depth) {
  std::string blocks;
  for (int i = 0; i < depth; ++i) {
    blocks += block("N" + std::to_string(i), insert("N" + std::to_string(i + 1)) + kLine);
  }
  return drawingFile(insert("N0"), blocks);
}

std::string fanOut(int levels, int fan) {
  std::string blocks;
  for (int i = 0; i < levels; ++i) {
    std::string body;
    for (int k = 0; k < fan; ++k) body += insert("F" + std::to_string(i + 1));
    blocks += block("F" + std::to_string(i), body);
  }
  blocks += block("F" + std::to_string(levels), kLine);
  return drawingFile(insert("F0"), blocks);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Warned,
    testing::Values(
        Row{"no_endsec_and_no_eof",
            groups({{0, "SECTION"}, {2, "ENTITIES"}}) + kLine,
            {"the file ends without ENDSEC"},
            1},
        Row{"no_eof",
            groups({{0, "SECTION"}, {2, "ENTITIES"}}) + kLine + groups({{0, "ENDSEC"}}),
            {"the file ends without EOF"},
            1},
        Row{"not_a_group_code_line_skipped",
            groups({{0, "SECTION"}, {2, "ENTITIES"}}) + "  0\nLINE\n 1O\n" +
                groups({{10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {0, "ENDSEC"}, {0, "EOF"}}),
            {"line 7: not a group code: \"1O\""},
            1},
        Row{"value_missing_at_the_end",
            groups({{0, "SECTION"}, {2, "ENTITIES"}}) + kLine + " 10\n",
            {"without its value", "without ENDSEC"},
            1},
        Row{"entity_outside_a_section", kLine + drawingFile(kLine), {}, 1},
        Row{"endsec_outside_a_section", drawingFile(kLine) + groups({{0, "ENDSEC"}}), {}, 1},
        Row{"section_inside_a_section",
            groups({{0, "SECTION"}, {2, "ENTITIES"}}) + kLine + drawingFile(kLine),
            {"SECTION before the ENDSEC"},
            2},
        Row{"nan_coordinate",
            drawingFile(groups({{0, "LINE"}, {10, "nan"}, {20, "0"}, {11, "1"}, {21, "1"}}) +
                        kLine),
            {"line 15: LINE: a coordinate or size is not finite or out of range"},
            1},
        Row{"huge_radius",
            drawingFile(groups({{0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "1e300"}}) + kLine),
            {"CIRCLE: a coordinate or size is not finite"},
            1},
        Row{"insert_of_a_block_not_there",
            drawingFile(insert("NONE") + kLine),
            {"its block \"NONE\" is not in the file"},
            1},
        Row{"block_inserts_itself",
            drawingFile(insert("S"), block("S", kLine + insert("S"))),
            {"block \"S\" inserts itself"},
            1},
        Row{"blocks_insert_each_other",
            drawingFile(insert("A"),
                        block("A", kLine + insert("B")) + block("B", kLine + insert("A"))),
            {"block \"A\" inserts itself"},
            2},
        Row{"nesting_a_thousand_deep", selfNested(1000), {"nested more than 32 deep"}, 32},
        Row{"array_of_a_billion",
            drawingFile(insert("B", groups({{70, "100000"}, {71, "10000"}, {44, "1"}, {45, "1"}})),
                        block("B", kLine)),
            {"an array of 100000 x 10000 is larger than 100000 inserts",
             "more than 10000 entities"},
            kSome},
        Row{"inserts_fanning_out",
            fanOut(8, 10),
            {"more than 10000 entities drawn from blocks"},
            kSome},
        Row{"vertex_without_polyline",
            drawingFile(groups({{0, "VERTEX"}, {10, "0"}}) + kLine),
            {"VERTEX: out of place"},
            1},
        Row{"polyline_without_seqend",
            drawingFile(groups({{0, "POLYLINE"},
                                {0, "VERTEX"},
                                {10, "0"},
                                {20, "0"},
                                {0, "VERTEX"},
                                {10, "1"},
                                {20, "0"}}) +
                        kLine),
            {"POLYLINE: no SEQEND"},
            2},
        Row{"spline_malformed",
            drawingFile(groups({{0, "SPLINE"},
                                {71, "9"},
                                {72, "1000000000"},
                                {40, "2"},
                                {40, "1"},
                                {10, "0"},
                                {20, "0"},
                                {10, "1"},
                                {20, "1"}})),
            {"SPLINE: malformed"},
            1},
        Row{"hatch_absurd_counts",
            drawingFile(groups({{0, "HATCH"},
                                {70, "1"},
                                {91, "1000000000"},
                                {92, "2"},
                                {93, "1000000000"},
                                {10, "0"},
                                {20, "0"},
                                {10, "1"},
                                {20, "0"}}) +
                        kLine),
            {"HATCH: its boundary paths are malformed"},
            1}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
