// The entity groups through a recording sink: a table of small drawings (in millimetres, so 40
// plotter units a drawing unit) and the strokes that come out of each; curves by where their
// points lie.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "dxf_recording_sink.h"

namespace {

using dxf_test::drawingFile;
using dxf_test::groups;
using dxf_test::listed;
using Lines = std::vector<std::string>;
using G = std::vector<std::pair<int, std::string>>;

struct Row {
  const char* name;
  std::string entities;
  std::string blocks;
  Lines drawn;
};

std::string block(const std::string& name, const std::string& body, const std::string& base = "0") {
  return groups({{0, "BLOCK"}, {2, name}, {70, "0"}, {10, base}, {20, "0"}, {30, "0"}}) + body +
         groups({{0, "ENDBLK"}});
}

const std::string kUnitLine =
    groups({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}});

class ExactStrokes : public testing::TestWithParam<Row> {};

TEST_P(ExactStrokes, DrawsTheseStrokes) {
  const Row& row = GetParam();
  const auto played = dxf_test::play(drawingFile(row.entities, row.blocks));
  EXPECT_EQ(dxf_test::drawing(played.lines), row.drawn) << "received:\n" << listed(played.lines);
  EXPECT_TRUE(dxf_test::warnings(played.lines).empty()) << listed(played.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Entities, ExactStrokes,
    testing::Values(
        Row{"line",
            groups({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "5"}}),
            "",
            {"line 0,0 400,200"}},
        Row{"line_padded_codes_and_blanks",
            "  0\nLINE\n 10\n  1.5  \n20\n2\n   11\n3\n 21\n4\n",
            "",
            {"line 60,80 120,160"}},
        Row{"point_is_a_dot", groups({{0, "POINT"}, {10, "1"}, {20, "2"}}), "", {"dot 40,80"}},
        Row{"lwpolyline_closed",
            groups({{0, "LWPOLYLINE"},
                    {90, "3"},
                    {70, "1"},
                    {10, "0"},
                    {20, "0"},
                    {10, "1"},
                    {20, "0"},
                    {10, "1"},
                    {20, "1"}}),
            "",
            {"line 0,0 40,0 40,40 0,0"}},
        Row{"polyline_with_vertices",
            groups({{0, "POLYLINE"},
                    {66, "1"},
                    {10, "0"},
                    {20, "0"},
                    {30, "0"},
                    {70, "0"},
                    {0, "VERTEX"},
                    {10, "0"},
                    {20, "0"},
                    {0, "VERTEX"},
                    {10, "2"},
                    {20, "0"},
                    {0, "VERTEX"},
                    {10, "2"},
                    {20, "3"},
                    {0, "SEQEND"}}),
            "",
            {"line 0,0 80,0 80,120"}},
        Row{"polyline_3d_projected",
            groups({{0, "POLYLINE"},
                    {70, "8"},
                    {0, "VERTEX"},
                    {10, "0"},
                    {20, "0"},
                    {30, "5"},
                    {0, "VERTEX"},
                    {10, "1"},
                    {20, "1"},
                    {30, "9"},
                    {0, "SEQEND"}}),
            "",
            {"line 0,0 40,40"}},
        Row{"polygon_mesh_rows_and_columns",
            groups({{0, "POLYLINE"},
                    {70, "16"},
                    {71, "2"},
                    {72, "2"},
                    {0, "VERTEX"},
                    {10, "0"},
                    {20, "0"},
                    {0, "VERTEX"},
                    {10, "1"},
                    {20, "0"},
                    {0, "VERTEX"},
                    {10, "0"},
                    {20, "1"},
                    {0, "VERTEX"},
                    {10, "1"},
                    {20, "1"},
                    {0, "SEQEND"}}),
            "",
            {"line 0,0 40,0", "line 0,40 40,40", "line 0,0 0,40", "line 40,0 40,40"}},
        Row{"polyface_mesh_visible_edges",
            groups({{0, "POLYLINE"}, {70, "64"},    {0, "VERTEX"}, {70, "192"}, {10, "0"},
                    {20, "0"},       {0, "VERTEX"}, {70, "192"},   {10, "1"},   {20, "0"},
                    {0, "VERTEX"},   {70, "192"},   {10, "1"},     {20, "1"},   {0, "VERTEX"},
                    {70, "128"},     {71, "1"},     {72, "2"},     {73, "-3"},  {0, "SEQEND"}}),
            "",
            {"line 0,0 40,0", "line 40,0 40,40"}},
        Row{"3dface_hides_flagged_edges",
            groups({{0, "3DFACE"},
                    {10, "0"},
                    {20, "0"},
                    {11, "1"},
                    {21, "0"},
                    {12, "1"},
                    {22, "1"},
                    {13, "0"},
                    {23, "1"},
                    {70, "2"}}),
            "",
            {"line 0,0 40,0", "line 40,40 0,40", "line 0,40 0,0"}},
        Row{"insert_moved_rotated_scaled",
            groups(
                {{0, "INSERT"}, {2, "B"}, {10, "5"}, {20, "5"}, {41, "2"}, {42, "2"}, {50, "90"}}),
            block("B", kUnitLine),
            {"line 200,200 200,280"}},
        Row{"insert_mirrored",
            groups({{0, "INSERT"}, {2, "B"}, {10, "5"}, {20, "5"}, {41, "-1"}}),
            block("B", kUnitLine),
            {"line 200,200 160,200"}},
        Row{"insert_takes_the_block_base_point",
            groups({{0, "INSERT"}, {2, "B"}, {10, "5"}, {20, "0"}}),
            block("B", kUnitLine, "1"),
            {"line 160,0 200,0"}},
        Row{"minsert_rows_and_columns",
            groups({{0, "INSERT"},
                    {2, "B"},
                    {10, "0"},
                    {20, "0"},
                    {70, "2"},
                    {71, "2"},
                    {44, "10"},
                    {45, "5"}}),
            block("B", kUnitLine),
            {"line 0,0 40,0", "line 400,0 440,0", "line 0,200 40,200", "line 400,200 440,200"}},
        Row{"nested_inserts",
            groups({{0, "INSERT"}, {2, "A"}, {10, "0"}, {20, "10"}}),
            block("A", groups({{0, "INSERT"}, {2, "B"}, {10, "1"}, {20, "0"}})) +
                block("B", kUnitLine),
            {"line 40,400 80,400"}},
        Row{"block_names_ignore_case",
            groups({{0, "INSERT"}, {2, "flag"}, {10, "0"}, {20, "0"}}),
            block("FLAG", kUnitLine),
            {"line 0,0 40,0"}},
        Row{"extrusion_down_mirrors_x",
            groups({{0, "LWPOLYLINE"},
                    {90, "2"},
                    {10, "1"},
                    {20, "0"},
                    {10, "2"},
                    {20, "1"},
                    {210, "0"},
                    {220, "0"},
                    {230, "-1"}}),
            "",
            {"line -40,0 -80,40"}},
        Row{"wipeout_outline_from_its_clip_vertices",
            groups({{0, "WIPEOUT"},
                    {10, "0"},
                    {20, "0"},
                    {11, "1"},
                    {21, "0"},
                    {12, "0"},
                    {22, "1"},
                    {13, "1"},
                    {23, "1"},
                    {71, "2"},
                    {91, "3"},
                    {14, "-0.5"},
                    {24, "0.5"},
                    {14, "0.5"},
                    {24, "0.5"},
                    {14, "0.5"},
                    {24, "-0.5"}}),
            "",
            {"line 0,0 40,0 40,40 0,0"}},
        Row{"wipeout_rectangle_by_two_corners",
            groups({{0, "WIPEOUT"},
                    {10, "0"},
                    {20, "0"},
                    {11, "2"},
                    {21, "0"},
                    {12, "0"},
                    {22, "1"},
                    {13, "1"},
                    {23, "1"},
                    {71, "1"},
                    {91, "2"},
                    {14, "-0.5"},
                    {24, "0.5"},
                    {14, "0.5"},
                    {24, "-0.5"}}),
            "",
            {"line 0,0 80,0 80,40 0,40 0,0"}},
        Row{"paper_space_is_not_model_space",
            groups({{0, "LINE"}, {67, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}),
            "",
            {}},
        Row{"non_constant_attdef_is_not_drawn",
            groups({{0, "INSERT"}, {2, "B"}, {10, "0"}, {20, "0"}}),
            block("B", groups({{0, "ATTDEF"},
                               {10, "0"},
                               {20, "0"},
                               {40, "1"},
                               {1, "x"},
                               {2, "TAG"},
                               {70, "0"}})),
            {}}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Curves: every point of every path within `slack` plotter units of the circle (or ellipse,
// by its axes), the first and last points where the row says.
struct CurveRow {
  const char* name;
  std::string entities;
  drawing::Point2 centre;
  double rx, ry;
  drawing::Point2 first, last;
};

class Curves : public testing::TestWithParam<CurveRow> {};

TEST_P(Curves, PointsLieOnTheCurve) {
  const CurveRow& row = GetParam();
  const auto played = dxf_test::play(drawingFile(row.entities));
  ASSERT_EQ(played.paths.size(), 1u) << listed(played.lines);
  const auto& pts = played.paths[0];
  ASSERT_GE(pts.size(), 4u);
  for (const drawing::Point2& p : pts) {
    const double u = (p.x - row.centre.x) / row.rx;
    const double v = (p.y - row.centre.y) / row.ry;
    EXPECT_NEAR(std::hypot(u, v), 1.0, 1e-6) << dxf_test::formatPoint(p);
  }
  EXPECT_NEAR(pts.front().x, row.first.x, 1e-6);
  EXPECT_NEAR(pts.front().y, row.first.y, 1e-6);
  EXPECT_NEAR(pts.back().x, row.last.x, 1e-6);
  EXPECT_NEAR(pts.back().y, row.last.y, 1e-6);
  // Chords within half a plotter unit of the curve: the middle of each chord is near it.
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const double mx = (pts[i].x + pts[i - 1].x) / 2;
    const double my = (pts[i].y + pts[i - 1].y) / 2;
    const double r = std::hypot((mx - row.centre.x) / row.rx, (my - row.centre.y) / row.ry);
    EXPECT_LT((1.0 - r) * std::min(row.rx, row.ry), 0.6);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entities, Curves,
    testing::Values(
        CurveRow{"circle",
                 groups({{0, "CIRCLE"}, {10, "10"}, {20, "0"}, {40, "5"}}),
                 {400, 0},
                 200,
                 200,
                 {600, 0},
                 {600, 0}},
        CurveRow{"arc_counterclockwise",
                 groups({{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "90"}, {51, "0"}}),
                 {0, 0},
                 40,
                 40,
                 {0, 40},
                 {40, 0}},
        CurveRow{"arc_under_extrusion_down",
                 groups({{0, "ARC"},
                         {10, "1"},
                         {20, "0"},
                         {40, "1"},
                         {50, "0"},
                         {51, "90"},
                         {210, "0"},
                         {220, "0"},
                         {230, "-1"}}),
                 {-40, 0},
                 40,
                 40,
                 {-80, 0},
                 {-40, 40}},
        CurveRow{"ellipse_half",
                 groups({{0, "ELLIPSE"},
                         {10, "0"},
                         {20, "0"},
                         {11, "2"},
                         {21, "0"},
                         {40, "0.5"},
                         {41, "0"},
                         {42, "3.141592653589793"}}),
                 {0, 0},
                 80,
                 40,
                 {80, 0},
                 {-80, 0}},
        CurveRow{"bulge_is_a_half_circle",
                 groups({{0, "LWPOLYLINE"},
                         {90, "2"},
                         {10, "0"},
                         {20, "0"},
                         {42, "1"},
                         {10, "2"},
                         {20, "0"}}),
                 {40, 0},
                 40,
                 40,
                 {0, 0},
                 {80, 0}}),
    [](const testing::TestParamInfo<CurveRow>& info) { return std::string(info.param.name); });

TEST(Splines, ClampedCubicEndsOnItsEndControlPointsAndStaysInTheirHull) {
  const std::string spline =
      groups({{0, "SPLINE"}, {71, "3"}, {72, "8"}, {73, "4"}, {40, "0"}, {40, "0"}, {40, "0"},
              {40, "0"},     {40, "1"}, {40, "1"}, {40, "1"}, {40, "1"}, {10, "0"}, {20, "0"},
              {10, "1"},     {20, "2"}, {10, "3"}, {20, "2"}, {10, "4"}, {20, "0"}});
  const auto played = dxf_test::play(drawingFile(spline));
  ASSERT_EQ(played.paths.size(), 1u) << listed(played.lines);
  const auto& pts = played.paths[0];
  EXPECT_EQ(dxf_test::formatPoint(pts.front()), "0,0");
  EXPECT_EQ(dxf_test::formatPoint(pts.back()), "160,0");
  double top = 0;
  for (const auto& p : pts) top = std::max(top, p.y);
  // A Bezier of these points peaks at 3/4 of the control height: 1.5 units, 60 plotter units.
  EXPECT_NEAR(top, 60.0, 0.5);
}

TEST(Splines, ThroughFitPointsPassesThroughThem) {
  const std::string spline = groups({{0, "SPLINE"},
                                     {71, "3"},
                                     {74, "3"},
                                     {11, "0"},
                                     {21, "0"},
                                     {11, "1"},
                                     {21, "1"},
                                     {11, "2"},
                                     {21, "0"}});
  const auto played = dxf_test::play(drawingFile(spline));
  ASSERT_EQ(played.paths.size(), 1u);
  Lines seen;
  for (const auto& p : played.paths[0]) seen.push_back(dxf_test::formatPoint(p));
  for (const char* fit : {"0,0", "40,40", "80,0"}) {
    EXPECT_NE(std::find(seen.begin(), seen.end(), fit), seen.end()) << fit;
  }
}

TEST(Hatch, SolidFillOfASquareWithAnIslandLeavesTheIslandEmpty) {
  auto loop = [](double a, double b) {
    return G{{92, "1"},
             {93, "4"},
             {72, "1"},
             {10, std::to_string(a)},
             {20, std::to_string(a)},
             {11, std::to_string(b)},
             {21, std::to_string(a)},
             {72, "1"},
             {10, std::to_string(b)},
             {20, std::to_string(a)},
             {11, std::to_string(b)},
             {21, std::to_string(b)},
             {72, "1"},
             {10, std::to_string(b)},
             {20, std::to_string(b)},
             {11, std::to_string(a)},
             {21, std::to_string(b)},
             {72, "1"},
             {10, std::to_string(a)},
             {20, std::to_string(b)},
             {11, std::to_string(a)},
             {21, std::to_string(a)},
             {97, "0"}};
  };
  G hatch{{0, "HATCH"}, {10, "0"}, {20, "0"}, {30, "0"},
          {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "2"}};
  for (const auto& g : loop(0, 10)) hatch.push_back(g);
  for (const auto& g : loop(4, 6)) hatch.push_back(g);
  hatch.push_back({75, "0"});
  hatch.push_back({76, "1"});
  const auto played = dxf_test::play(drawingFile(groups(hatch)));
  ASSERT_FALSE(played.paths.empty()) << listed(played.lines);
  std::size_t crossing = 0;
  for (const auto& path : played.paths) {
    for (const auto& p : path) {
      EXPECT_TRUE(p.x >= -0.01 && p.x <= 400.01 && p.y >= -0.01 && p.y <= 400.01);
      EXPECT_FALSE(p.x > 161 && p.x < 239 && p.y > 161 && p.y < 239)
          << "a stroke end inside the island: " << dxf_test::formatPoint(p);
    }
    if (path.size() == 2 && path[0].y > 170 && path[0].y < 230) ++crossing;
  }
  // Lines at the height of the island come in two pieces, one each side of it.
  EXPECT_GT(crossing, 0u);
  EXPECT_EQ(crossing % 2, 0u);
  EXPECT_TRUE(dxf_test::warnings(played.lines).empty()) << listed(played.lines);
}

TEST(Hatch, ClockwiseArcEdgeBulgesTheSameWayAsItsCounterclockwiseTwin) {
  // A half disc: the diameter from (-1,0) to (1,0), then the arc back over the top, written once
  // counterclockwise (0 to 180) and once clockwise (its angles stored as 180 to 360, mirrored).
  auto half = [](bool ccw) {
    return groups({{0, "HATCH"},
                   {2, "SOLID"},
                   {70, "1"},
                   {91, "1"},
                   {92, "1"},
                   {93, "2"},
                   {72, "1"},
                   {10, "-1"},
                   {20, "0"},
                   {11, "1"},
                   {21, "0"},
                   {72, "2"},
                   {10, "0"},
                   {20, "0"},
                   {40, "1"},
                   {50, ccw ? "0" : "180"},
                   {51, ccw ? "180" : "360"},
                   {73, ccw ? "1" : "0"},
                   {97, "0"}});
  };
  for (bool ccw : {true, false}) {
    const auto played = dxf_test::play(drawingFile(half(ccw)));
    ASSERT_FALSE(played.paths.empty()) << ccw;
    EXPECT_GT(played.tally.inkBounds.yMax, 30.0) << ccw;
    EXPECT_GT(played.tally.inkBounds.yMin, -1.0) << ccw;
  }
}

TEST(Text, TextIsDrawnAtItsHeightAndAlignment) {
  const auto left = dxf_test::play(
      drawingFile(groups({{0, "TEXT"}, {10, "0"}, {20, "0"}, {40, "10"}, {1, "HI"}})));
  ASSERT_TRUE(left.tally.hasInk);
  // Cap height 10 units: 400 plotter units; the text starts at x 0.
  EXPECT_NEAR(left.tally.inkBounds.yMax, 400.0, 1.0);
  EXPECT_NEAR(left.tally.inkBounds.yMin, 0.0, 1.0);
  EXPECT_GE(left.tally.inkBounds.xMin, 0.0);
  const auto right = dxf_test::play(drawingFile(groups({{0, "TEXT"},
                                                        {10, "0"},
                                                        {20, "0"},
                                                        {11, "0"},
                                                        {21, "0"},
                                                        {40, "10"},
                                                        {72, "2"},
                                                        {1, "HI"}})));
  EXPECT_LE(right.tally.inkBounds.xMax, 0.0);
  EXPECT_EQ(left.counts.missingGlyphs, 0u);
}

TEST(Text, AccentsDegreesAndUnknownCharacters) {
  const auto played = dxf_test::play(drawingFile(
      groups({{0, "TEXT"}, {10, "0"}, {20, "0"}, {40, "10"}, {1, "\xC3\xA9%%d%%p%%c\\U+4E2D"}})));
  // Before R2007 the bytes are the code page's: here no $ACADVER, so the UTF-8 of é is read as
  // two Latin-1 characters, an A with a tilde (drawn) and a copyright sign (a box); the CJK
  // character has no glyph either.
  EXPECT_EQ(played.counts.missingGlyphs, 2u) << listed(played.lines);
  const std::string r2007 = groups({{0, "SECTION"},
                                    {2, "HEADER"},
                                    {9, "$ACADVER"},
                                    {1, "AC1021"},
                                    {9, "$INSUNITS"},
                                    {70, "4"},
                                    {0, "ENDSEC"},
                                    {0, "SECTION"},
                                    {2, "ENTITIES"},
                                    {0, "TEXT"},
                                    {10, "0"},
                                    {20, "0"},
                                    {40, "10"},
                                    {1, "\xC3\xA9"},
                                    {0, "ENDSEC"},
                                    {0, "EOF"}});
  const auto utf8 = dxf_test::play(r2007);
  EXPECT_EQ(utf8.counts.missingGlyphs, 0u);
  // Greek from the Greek font, also by escape; only the CJK character is a box.
  std::string greek = r2007;
  greek.replace(greek.find("\xC3\xA9"), 2, "\xCE\xB1\xCF\x89\xCE\xA9\\U+03C0\\U+4E2D\xC2\xB5");
  const auto greekPlayed = dxf_test::play(greek);
  EXPECT_EQ(greekPlayed.counts.missingGlyphs, 1u) << listed(greekPlayed.lines);
  EXPECT_GT(greekPlayed.paths.size(), 6u);
  // The accent stands above the letter: higher than an e alone.
  const auto plain = dxf_test::play(
      drawingFile(groups({{0, "TEXT"}, {10, "0"}, {20, "0"}, {40, "10"}, {1, "e"}})));
  EXPECT_GT(utf8.tally.inkBounds.yMax, plain.tally.inkBounds.yMax + 20);
}

TEST(Text, MtextLinesGoDownFromTheTopAndCodesAreNotDrawn) {
  const auto two = dxf_test::play(drawingFile(groups({{0, "MTEXT"},
                                                      {10, "0"},
                                                      {20, "0"},
                                                      {40, "10"},
                                                      {71, "1"},
                                                      {1, "{\\fArial|b0;\\C1;A}\\PB"}})));
  ASSERT_TRUE(two.tally.hasInk);
  EXPECT_NEAR(two.tally.inkBounds.yMax, 0.0, 1.0);
  // Two lines: the second's baseline 10 x 5/3 below the first's, which is 10 below the top.
  EXPECT_NEAR(two.tally.inkBounds.yMin, -(10 + 50.0 / 3) * 40, 1.0);
  EXPECT_EQ(two.counts.missingGlyphs, 0u);
  EXPECT_EQ(two.counts.drawn.at("MTEXT"), 1u);
}

}  // namespace

namespace {

std::string lineTypes() {
  return groups({{0, "TABLE"},  {2, "LTYPE"}, {0, "LTYPE"},  {2, "DASHED"}, {73, "2"},
                 {40, "0.75"},  {49, "0.5"},  {49, "-0.25"}, {0, "LTYPE"},  {2, "DOTS"},
                 {73, "2"},     {40, "1"},    {49, "0"},     {49, "-1"},    {0, "ENDTAB"},
                 {0, "TABLE"},  {2, "LAYER"}, {0, "LAYER"},  {2, "D"},      {62, "7"},
                 {6, "DASHED"}, {0, "ENDTAB"}});
}

TEST(LineTypes, DashesGapsAndDotsAlongThePath) {
  struct Case {
    const char* name;
    std::string entity;
    std::string header;
    Lines drawn;
  } cases[] = {
      {"own_line_type",
       groups({{0, "LINE"}, {6, "DASHED"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "0"}}),
       "",
       {"line 0,0 20,0", "line 30,0 50,0", "line 60,0 80,0"}},
      {"by_layer",
       groups({{0, "LINE"}, {8, "D"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}),
       "",
       {"line 0,0 20,0", "line 30,0 40,0"}},
      {"entity_scale",
       groups({{0, "LINE"}, {6, "DASHED"}, {48, "2"}, {10, "0"}, {20, "0"}, {11, "2"}, {21, "0"}}),
       "",
       {"line 0,0 40,0", "line 60,0 80,0"}},
      {"dots",
       groups({{0, "LINE"}, {6, "DOTS"}, {10, "0"}, {20, "0"}, {11, "2.5"}, {21, "0"}}),
       "",
       {"dot 0,0", "dot 40,0", "dot 80,0"}},
  };
  for (const Case& c : cases) {
    const auto played = dxf_test::play(drawingFile(c.entity, "", lineTypes()));
    EXPECT_EQ(dxf_test::drawing(played.lines), c.drawn) << c.name << "\n" << listed(played.lines);
  }
}

}  // namespace

namespace {

std::string readFixture(const char* name) {
  std::ifstream in(std::string(DXF_FIXTURES_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Layouts, LayoutsAndTheirViewportsAreFound) {
  const auto played = dxf_test::play(readFixture("layouts.dxf"));
  ASSERT_EQ(played.layouts.size(), 2u) << listed(played.lines);
  EXPECT_EQ(played.layouts[0].name, "Layout1");
  EXPECT_EQ(played.layouts[0].blockKey, "*PAPER_SPACE");
  EXPECT_EQ(played.layouts[1].name, "Plan");
  ASSERT_EQ(played.viewports.count("*PAPER_SPACE"), 1u);
  const dxf::Viewport& v = played.viewports.at("*PAPER_SPACE").at(0);
  EXPECT_EQ(v.width, 80);
  EXPECT_EQ(v.height, 40);
  EXPECT_EQ(v.viewHeight, 20);
  // Model space only: the circle and the line, not the layouts' lines.
  EXPECT_EQ(played.counts.paperSpace, 2u);
}

TEST(Layouts, AViewportShowsModelSpaceAtItsScaleClippedToItsFrame) {
  const std::string file = readFixture("layouts.dxf");
  const auto first = dxf_test::play(file);
  dxf::ReaderOptions options;
  options.layoutBlock = "*PAPER_SPACE";
  options.viewports = first.viewports.at("*PAPER_SPACE");
  const auto played = dxf_test::play(file, options);
  // The layout's own line, the viewport's frame, then the model's circle and line through it:
  // the viewport (80 x 40 at 100,100) shows 20 units of height, twice the size; the circle of
  // radius 10 is 20 units in paper, within the frame, and the line (40 long, 80 in paper) is cut
  // to the frame's width.
  const drawing::Rect& ink = played.tally.inkBounds;
  EXPECT_NEAR(ink.xMin, 0.0, 0.01);
  EXPECT_NEAR(ink.xMax, 200 * 40.0, 0.01);
  EXPECT_NEAR(ink.yMax, 120 * 40.0, 0.01);
  bool lineCut = false;
  for (const auto& path : played.paths) {
    for (const auto& p : path) {
      if (p.y > 1) {
        EXPECT_GE(p.x, 60 * 40 - 0.01);
        EXPECT_LE(p.x, 140 * 40 + 0.01);
        EXPECT_GE(p.y, 80 * 40 - 0.01);
        EXPECT_LE(p.y, 120 * 40 + 0.01);
      }
    }
    if (path.size() == 2 && path[0].y == 100 * 40 && std::fabs(path[0].x - path[1].x) == 80 * 40) {
      lineCut = true;
    }
  }
  EXPECT_TRUE(lineCut) << listed(played.lines);
  EXPECT_EQ(played.counts.drawn.at("CIRCLE"), 1u);
  EXPECT_EQ(played.counts.drawn.at("VIEWPORT"), 1u);
}

}  // namespace

namespace {

TEST(Leaders, MultileaderDrawsItsLineArrowAndText) {
  // ezdxf's MULTILEADER: a leader from (30, 20) to the landing at (70, 48), a dogleg of 8 to
  // (78, 48), the text "Bore %%c12" of height 4 at (80, 50), and an arrow of size 4.
  const auto played = dxf_test::play(readFixture("mleader.dxf"));
  ASSERT_EQ(played.counts.drawn.count("MULTILEADER"), 1u) << listed(played.lines);
  auto near = [&](double x, double y) {
    for (const auto& path : played.paths) {
      for (const auto& p : path) {
        if (std::hypot(p.x - x * 40, p.y - y * 40) < 1.0) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(near(30, 20)) << "the leader's tip";
  EXPECT_TRUE(near(70, 48)) << "the landing";
  EXPECT_TRUE(near(78, 48)) << "the dogleg's end";
  // The arrowhead: 4 long along the leader (direction (40, 28) / |(40, 28)|), a third of that
  // wide: a corner of its back.
  const double dx = 40 / std::hypot(40.0, 28.0);
  const double dy = 28 / std::hypot(40.0, 28.0);
  EXPECT_TRUE(near(30 + 4 * dx - dy * 4 / 6.0, 20 + 4 * dy + dx * 4 / 6.0)) << "the arrowhead";
  // The text reaches from x 80 on, at the height of its line.
  EXPECT_GT(played.tally.inkBounds.xMax, 100 * 40.0);
  EXPECT_EQ(played.counts.missingGlyphs, 0u);
  EXPECT_TRUE(dxf_test::warnings(played.lines).empty()) << listed(played.lines);
}

}  // namespace

namespace {

TEST(Text, CodePagesBeforeR2007) {
  // The same byte is a different letter in each page: 0xC1 is Á in 1252 (drawn with its accent),
  // Б in 1251 (no glyph: a box) and Alpha in 1253 (the Greek font).
  auto file = [](const char* page) {
    return groups({{0, "SECTION"},
                   {2, "HEADER"},
                   {9, "$ACADVER"},
                   {1, "AC1015"},
                   {9, "$DWGCODEPAGE"},
                   {3, page},
                   {0, "ENDSEC"},
                   {0, "SECTION"},
                   {2, "ENTITIES"},
                   {0, "TEXT"},
                   {10, "0"},
                   {20, "0"},
                   {40, "10"},
                   {1, "\xC1\x93x\x94"},
                   {0, "ENDSEC"},
                   {0, "EOF"}});
  };
  const auto western = dxf_test::play(file("ANSI_1252"));
  const auto cyrillic = dxf_test::play(file("ANSI_1251"));
  const auto greek = dxf_test::play(file("ANSI_1253"));
  EXPECT_EQ(western.counts.missingGlyphs, 0u) << "curly quotes drawn as straight ones";
  EXPECT_EQ(cyrillic.counts.missingGlyphs, 1u);
  EXPECT_EQ(greek.counts.missingGlyphs, 0u);
  EXPECT_NE(dxf_test::drawing(western.lines), dxf_test::drawing(greek.lines));
}

}  // namespace
