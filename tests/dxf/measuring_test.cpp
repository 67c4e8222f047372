// The measuring reading (only the extent wanted): what it leaves undrawn because it lies inside
// the extent so far must never be what widens it. A table of drawings that start with a 10 x 10
// square and go on with entities whose points lie inside it but whose curves or strokes reach
// out of it; the measured extent must be the played one, within the measuring chords' 1 % of a
// curve's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dxf_recording_sink.h"

namespace {

using dxf_test::drawingFile;
using dxf_test::groups;

struct Row {
  const char* name;
  std::string entities;
  std::string blocks;
};

const std::string kSquare = groups({{0, "LWPOLYLINE"},
                                    {90, "4"},
                                    {70, "1"},
                                    {10, "0"},
                                    {20, "0"},
                                    {10, "10"},
                                    {20, "0"},
                                    {10, "10"},
                                    {20, "10"},
                                    {10, "0"},
                                    {20, "10"}});

std::string circle(const char* x, const char* y, const char* r) {
  return groups({{0, "CIRCLE"}, {10, x}, {20, y}, {40, r}});
}

std::string text(const char* x, const char* y, const char* height, const char* rotation,
                 const char* value) {
  return groups({{0, "TEXT"}, {10, x}, {20, y}, {40, height}, {50, rotation}, {1, value}});
}

std::string shown(const drawing::Rect& r) {
  return std::to_string(r.xMin) + "," + std::to_string(r.yMin) + " .. " + std::to_string(r.xMax) +
         "," + std::to_string(r.yMax);
}

class MeasuredExtent : public testing::TestWithParam<Row> {};

TEST_P(MeasuredExtent, IsThePlayedOne) {
  const Row& row = GetParam();
  const std::string file = drawingFile(kSquare + row.entities, row.blocks);
  const auto played = dxf_test::play(file);
  dxf::ReaderOptions measuring;
  measuring.measuring = true;
  const auto measured = dxf_test::play(file, measuring);
  ASSERT_TRUE(played.tally.hasInk && measured.tally.hasInk);
  const drawing::Rect& p = played.tally.inkBounds;
  const drawing::Rect& m = measured.tally.inkBounds;
  // The entities after the square reach out of it by 15 % of its size or more.
  EXPECT_GT(std::max({-p.xMin, -p.yMin, p.xMax - 400, p.yMax - 400}), 60.0) << shown(p);
  const double tolerance = 0.01 * std::max(p.xMax - p.xMin, p.yMax - p.yMin);
  EXPECT_NEAR(m.xMin, p.xMin, tolerance) << "measured " << shown(m) << ", played " << shown(p);
  EXPECT_NEAR(m.yMin, p.yMin, tolerance) << "measured " << shown(m) << ", played " << shown(p);
  EXPECT_NEAR(m.xMax, p.xMax, tolerance) << "measured " << shown(m) << ", played " << shown(p);
  EXPECT_NEAR(m.yMax, p.yMax, tolerance) << "measured " << shown(m) << ", played " << shown(p);
}

INSTANTIATE_TEST_SUITE_P(
    InsideTheSquare, MeasuredExtent,
    testing::Values(
        Row{"circle_centred_inside_reaching_out", circle("5", "5", "7"), ""},
        Row{"circle_inside_then_one_reaching_out", circle("5", "5", "2") + circle("9", "5", "3"),
            ""},
        Row{"arc_of_vertices_inside_bowing_out",
            groups({{0, "ARC"}, {10, "5"}, {20, "5"}, {40, "7"}, {50, "200"}, {51, "340"}}), ""},
        Row{"lwpolyline_bulge_bowing_out",
            groups({{0, "LWPOLYLINE"},
                    {90, "2"},
                    {70, "0"},
                    {10, "1"},
                    {20, "5"},
                    {42, "3"},
                    {10, "9"},
                    {20, "5"}}),
            ""},
        Row{"polyline_vertex_bulge_bowing_out",
            groups({{0, "POLYLINE"},
                    {66, "1"},
                    {10, "0"},
                    {20, "0"},
                    {30, "0"},
                    {70, "0"},
                    {0, "VERTEX"},
                    {10, "2"},
                    {20, "1"},
                    {42, "1"},
                    {0, "VERTEX"},
                    {10, "8"},
                    {20, "1"},
                    {0, "SEQEND"}}),
            ""},
        Row{"text_taller_than_the_square", text("1", "1", "20", "0", "Hg"), ""},
        Row{"rotated_text_reaching_out", text("5", "5", "3", "45", "MMMMMMMM"), ""},
        Row{"circle_of_a_scaled_insert",
            groups({{0, "INSERT"}, {2, "DOT"}, {10, "9"}, {20, "9"}, {41, "3"}, {42, "3"}}),
            groups({{0, "BLOCK"}, {2, "DOT"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}}) +
                circle("0", "0", "1") + groups({{0, "ENDBLK"}})}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
