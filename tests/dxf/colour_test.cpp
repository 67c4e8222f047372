// Colours and widths: ACI to the drivers' pens, true colour, BYLAYER and BYBLOCK, layers that
// are off, frozen or not plotted, --pens number, lineweights.
#include <gtest/gtest.h>

#include "colour_pen.h"
#include "dxf_recording_sink.h"

namespace {

using dxf_test::drawingFile;
using dxf_test::groups;
using dxf_test::listed;
using Lines = std::vector<std::string>;

TEST(AciToPen, TheNamedColoursGoToTheirInks) {
  // ACI 1 red pen 6, 2 yellow 4, 3 green 5, 4 cyan 1, 5 blue 3, 6 magenta 2, 7 and greys 7.
  const int pens[] = {0, 6, 4, 5, 1, 3, 2, 7, 7, 7};
  for (int aci = 1; aci <= 9; ++aci) {
    EXPECT_EQ(dxf::penOf(dxf::fromAci(aci), drawing::PenMapping::BY_COLOUR), pens[aci])
        << "ACI " << aci;
  }
  for (int aci = 250; aci <= 255; ++aci) {
    EXPECT_EQ(dxf::penOf(dxf::fromAci(aci), drawing::PenMapping::BY_COLOUR), 7) << "ACI " << aci;
  }
  // The shades of a hue keep it, but for the darkest, which are as good as black: ACI 10 to 16
  // are reds, 170 a blue, 18 (38, 0, 0) and 19 black.
  EXPECT_EQ(dxf::penOf(dxf::fromAci(18), drawing::PenMapping::BY_COLOUR), 7);
  EXPECT_EQ(dxf::penOf(dxf::fromAci(19), drawing::PenMapping::BY_COLOUR), 7);
  for (int aci = 10; aci <= 16; ++aci) {
    EXPECT_EQ(dxf::penOf(dxf::fromAci(aci), drawing::PenMapping::BY_COLOUR), 6) << "ACI " << aci;
  }
  EXPECT_EQ(dxf::penOf(dxf::fromAci(170), drawing::PenMapping::BY_COLOUR), 3);
}

TEST(AciToPen, ByNumberUsesTheFirstEightAsPens) {
  for (int aci = 1; aci <= 8; ++aci) {
    EXPECT_EQ(dxf::penOf(dxf::fromAci(aci), drawing::PenMapping::BY_NUMBER), aci);
  }
  EXPECT_EQ(dxf::penOf(dxf::fromAci(10), drawing::PenMapping::BY_NUMBER), 6);
}

TEST(AciToPen, TheTableHasTheKnownColours) {
  const drawing::Rgb red = dxf::aciRgb(1);
  EXPECT_TRUE(red == (drawing::Rgb{255, 0, 0}));
  EXPECT_TRUE(dxf::aciRgb(30) == (drawing::Rgb{255, 127, 0}));
  EXPECT_TRUE(dxf::aciRgb(11) == (drawing::Rgb{255, 127, 127}));
  EXPECT_TRUE(dxf::aciRgb(250) == (drawing::Rgb{51, 51, 51}));
  EXPECT_TRUE(dxf::aciRgb(255) == (drawing::Rgb{255, 255, 255}));
}

std::string layers(const std::string& entries) {
  return groups({{0, "TABLE"}, {2, "LAYER"}, {70, "3"}}) + entries + groups({{0, "ENDTAB"}});
}
std::string layer(const std::string& name, int colour, int flags = 0, int weight = -3,
                  bool plot = true) {
  return groups({{0, "LAYER"},
                 {2, name},
                 {70, std::to_string(flags)},
                 {62, std::to_string(colour)},
                 {6, "CONTINUOUS"},
                 {290, plot ? "1" : "0"},
                 {370, std::to_string(weight)}});
}
std::string line(const std::string& extra) {
  return "  0\nLINE\n" + extra + groups({{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}});
}

struct Row {
  const char* name;
  std::string entities;
  std::string blocks;
  Lines styleAndDrawing;  // pen and width lines, then the drawing
};

class Styles : public testing::TestWithParam<Row> {};

TEST_P(Styles, PenWidthAndVisibility) {
  const Row& row = GetParam();
  const std::string tables = layers(layer("0", 7) + layer("RED", 1, 0, 50) + layer("OFF", -3) +
                                    layer("FROZEN", 3, 1) + layer("NOPLOT", 4, 0, -3, false));
  const auto played = dxf_test::play(drawingFile(row.entities, row.blocks, tables));
  Lines got;
  for (const std::string& l : played.lines) {
    if (l.rfind("pen", 0) == 0 || l.rfind("width", 0) == 0 || l.rfind("line", 0) == 0) {
      got.push_back(l);
    }
  }
  EXPECT_EQ(got, row.styleAndDrawing) << "received:\n" << listed(played.lines);
}

std::string block(const std::string& name, const std::string& body) {
  return groups({{0, "BLOCK"}, {2, name}, {10, "0"}, {20, "0"}}) + body + groups({{0, "ENDBLK"}});
}

INSTANTIATE_TEST_SUITE_P(
    Colours, Styles,
    testing::Values(
        Row{"aci_on_the_entity",
            line(groups({{8, "0"}, {62, "5"}})),
            "",
            {"pen 3", "width 0", "line 0,0 40,0"}},
        Row{"by_layer_colour_and_lineweight",
            line(groups({{8, "RED"}})),
            "",
            {"pen 6", "width 20", "line 0,0 40,0"}},
        Row{"true_colour_wins_over_aci",
            line(groups({{8, "0"}, {62, "1"}, {420, "65280"}})),
            "",
            {"pen 5", "width 0", "line 0,0 40,0"}},
        Row{"own_lineweight",
            line(groups({{8, "0"}, {370, "35"}})),
            "",
            {"pen 7", "width 14", "line 0,0 40,0"}},
        Row{"layer_off_frozen_not_plotted",
            line(groups({{8, "OFF"}})) + line(groups({{8, "FROZEN"}})) +
                line(groups({{8, "NOPLOT"}})),
            "",
            {}},
        Row{"by_block_takes_the_insert_colour",
            groups({{0, "INSERT"}, {8, "0"}, {62, "3"}, {2, "B"}, {10, "0"}, {20, "0"}}),
            block("B", line(groups({{8, "0"}, {62, "0"}}))),
            {"pen 5", "width 0", "line 0,0 40,0"}},
        Row{"layer_zero_in_a_block_takes_the_insert_layer",
            groups({{0, "INSERT"}, {8, "RED"}, {2, "B"}, {10, "0"}, {20, "0"}}),
            block("B", line(groups({{8, "0"}}))),
            {"pen 6", "width 20", "line 0,0 40,0"}},
        Row{"insert_on_a_frozen_layer_draws_nothing",
            groups({{0, "INSERT"}, {8, "FROZEN"}, {2, "B"}, {10, "0"}, {20, "0"}}),
            block("B", line(groups({{8, "RED"}}))),
            {}},
        Row{"insert_on_a_layer_off_draws_its_other_layers",
            groups({{0, "INSERT"}, {8, "OFF"}, {2, "B"}, {10, "0"}, {20, "0"}}),
            block("B", line(groups({{8, "0"}})) + line(groups({{8, "RED"}}))),
            {"pen 6", "width 20", "line 0,0 40,0"}}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(Units, InsunitsAndMeasurementSetTheSize) {
  auto withHeader = [](const std::string& header) {
    return "  0\nSECTION\n  2\nHEADER\n" + header +
           groups({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}}) + line("") +
           groups({{0, "ENDSEC"}, {0, "EOF"}});
  };
  struct Case {
    std::string header;
    const char* drawn;
  } cases[] = {
      {groups({{9, "$INSUNITS"}, {70, "1"}}), "line 0,0 1016,0"},     // inches
      {groups({{9, "$INSUNITS"}, {70, "6"}}), "line 0,0 40000,0"},    // metres
      {groups({{9, "$MEASUREMENT"}, {70, "0"}}), "line 0,0 1016,0"},  // unitless, imperial
      {groups({{9, "$MEASUREMENT"}, {70, "1"}}), "line 0,0 40,0"},    // unitless, metric
      {"", "line 0,0 40,0"},                                          // no header values
  };
  for (const Case& c : cases) {
    const auto played = dxf_test::play(withHeader(c.header));
    EXPECT_EQ(dxf_test::drawing(played.lines), Lines{c.drawn}) << c.header;
  }
}

}  // namespace
