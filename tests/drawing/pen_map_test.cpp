// The pen map: colours to the driver pens whose low three bits choose cyan, magenta and yellow.
#include "pen_map.h"

#include <gtest/gtest.h>

namespace {

using drawing::kDriverPenColours;
using drawing::nearestPen;
using drawing::Rgb;

TEST(PenMap, EachDriverPenPrintsTheColourOfItsBits) {
  for (int pen = 1; pen <= 8; ++pen) {
    const Rgb c = kDriverPenColours[static_cast<std::size_t>(pen - 1)];
    // A cyan, magenta or yellow ink takes away red, green or blue.
    EXPECT_EQ(c.r == 0, (pen & 1) != 0) << "pen " << pen;
    EXPECT_EQ(c.g == 0, (pen & 2) != 0) << "pen " << pen;
    EXPECT_EQ(c.b == 0, (pen & 4) != 0) << "pen " << pen;
    EXPECT_EQ(drawing::drawsPaperColour(pen), pen == 8) << "pen " << pen;
  }
}

TEST(PenMap, NearestColourChoosesThePen) {
  struct Case {
    const char* name;
    Rgb colour;
    int pen;
  };
  const Case cases[] = {
      {"red", {255, 0, 0}, 6},
      {"yellow", {255, 255, 0}, 4},
      {"green", {0, 255, 0}, 5},
      {"cyan", {0, 255, 255}, 1},
      {"blue", {0, 0, 255}, 3},
      {"magenta", {255, 0, 255}, 2},
      {"black", {0, 0, 0}, 7},
      {"dark grey", {80, 80, 80}, 7},
      {"dark red", {150, 20, 10}, 6},
      {"white is the paper", {255, 255, 255}, 0},
      {"light grey is nearer the paper", {200, 200, 200}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(nearestPen(c.colour, kDriverPenColours), c.pen) << c.name;
}

TEST(PenMap, ByNumberWrapsOnACarouselOfEight) {
  const int pens[][2] = {{-1, 0}, {0, 0}, {1, 1}, {7, 7}, {8, 8}, {9, 1}, {16, 8}, {17, 1}};
  for (const auto& p : pens) EXPECT_EQ(drawing::penByNumber(p[0]), p[1]) << "pen " << p[0];
}

}  // namespace
