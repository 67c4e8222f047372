// The device of plot files: the default device as PlotStat holds it after its journal, what makes
// settings unusable, sheets in order of size, and where points and widths land in steps, at
// true size and fitted.
#include "plot_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "orvanta_control.h"
#include "plot_file_session.h"

namespace {

using drawing::Sheet;
using orvhost::PlotDevice;

// PlotStat after the default device and `settings` (journal lines) have been played.
PlotStat deviceAfter(const std::string& settings) {
  // The host's state is global, so without this reset the settings of an earlier test would still
  // be in force.
  orvHost_reset();
  std::string text, error;
  EXPECT_TRUE(orvhost::applyPlotSettings("", text, error)) << error;
  // This is a copy: the changes below stay out of the host's own state, which still shows the
  // default device to a test that reads orvHost_plotStat() afterwards.
  PlotStat stat = *orvHost_plotStat();
  // An empty `settings` gives no lines, so the result is the plain default device.
  std::istringstream lines(settings);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t space = line.find(' ');
    const std::string field = line.substr(0, space);
    // std::stod also reads "inf" and "nan", which the refused step sizes rely on, and it throws
    // when the text after the blank is no number.
    const double value = std::stod(line.substr(space + 1));
    if (field == "unitsCode") stat.unitsCode = static_cast<std::int16_t>(value);
    if (field == "stepSizeX") stat.stepSizeX = value;
    if (field == "stepSizeY") stat.stepSizeY = value;
    // A word of this helper alone: it gives every paper entry the same width and height, so that
    // one line can make all the sheets unusable.
    if (field == "allPapers") {
      for (PaperSize& p : stat.paperSizes) p.width = p.height = value;
    }
  }
  return stat;
}

TEST(PlotDevice, TheDefaultIsIsoA4ToA0LandscapeInSteps300ToTheInch) {
  PlotDevice d;
  std::string error;
  ASSERT_TRUE(orvhost::readPlotDevice(deviceAfter(""), d, error)) << error;
  const PlotStat& s = *orvHost_plotStat();
  EXPECT_EQ(s.unitsCode, 4);
  EXPECT_EQ(s.rasterModeCode, 84);
  EXPECT_EQ(s.paperIndex, 0);
  EXPECT_EQ(s.stepSizeX, 25.4 / 300);
  EXPECT_EQ(s.stepSizeY, 25.4 / 300);
  EXPECT_EQ(s.penOffset, 0.0);
  EXPECT_EQ(s.startAction, 0);
  EXPECT_EQ(s.endAction, 0);
  EXPECT_EQ(s.penChangeAction, 0);
  ASSERT_EQ(d.sheetCount, 5);
  const double mm[5][2] = {{297, 210}, {420, 297}, {594, 420}, {841, 594}, {1189, 841}};
  for (int i = 0; i < 5; ++i) {
    const Sheet& sheet = d.sheets[static_cast<std::size_t>(i)];
    EXPECT_EQ(sheet.index, i);
    EXPECT_DOUBLE_EQ(sheet.width, mm[i][0] * 40) << i;
    EXPECT_DOUBLE_EQ(sheet.height, mm[i][1] * 40) << i;
  }
  EXPECT_EQ(drawing::sheetName(d.sheets[1]), "A3 (420 x 297 mm)");
  EXPECT_DOUBLE_EQ(d.stepX, 25.4 / 300 * 40);
  // The raster driver's mark for a point of dotSize d is 2 trunc(d x 300 / 2.54 / 2) dots.
  EXPECT_DOUBLE_EQ(d.dotSizePerStep * 300 / 2.54, 1.0);
}

TEST(PlotDevice, SettingsThatGiveNoDeviceAreRefused) {
  struct Case {
    const char* name;
    const char* settings;
    // Only a part of the message, looked for anywhere in it.
    const char* error;
  };
  // Each case spoils one setting of an otherwise good device, so the refusal can only come from
  // that setting. With a step of 1e-9 mm even the 297 mm of A4 would be 2.97e11 steps, far more
  // than 32 bits hold.
  const Case cases[] = {
      {"no unit", "unitsCode 0", "unitsCode 0 names no length unit"},
      {"unit past inches", "unitsCode 7", "unitsCode 7 names no length unit"},
      {"zero step", "stepSizeX 0", "the step sizes must be lengths above 0: stepSizeX 0,"},
      {"negative step", "stepSizeY -1", "stepSizeY -1"},
      {"endless step", "stepSizeX inf", "stepSizeX inf"},
      {"no number", "stepSizeY nan", "stepSizeY nan"},
      {"no sheet", "allPapers 0", "no paperSizes entry gives a sheet"},
      {"sheets of no size", "allPapers -3", "no paperSizes entry gives a sheet"},
      {"too many steps", "stepSizeX 1e-9", "too many steps across"},
  };
  for (const Case& c : cases) {
    PlotDevice d;
    std::string error;
    EXPECT_FALSE(orvhost::readPlotDevice(deviceAfter(c.settings), d, error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
}

TEST(PlotDevice, SheetsComeSmallestFirstAndUnusableEntriesAreLeftOut) {
  PlotStat stat = deviceAfter("");
  auto setSheet = [&](int i, double w, double h) {
    stat.paperSizes[i].width = w;
    stat.paperSizes[i].height = h;
  };
  setSheet(0, 1189, 841);  // A0 first
  setSheet(2, 0, 420);     // no sheet
  setSheet(4, 297, 210);
  PlotDevice d;
  std::string error;
  ASSERT_TRUE(orvhost::readPlotDevice(stat, d, error)) << error;
  ASSERT_EQ(d.sheetCount, 4);
  // Indexes into paperSizes, by growing size: A4 now at 4, A3 still at 1, A1 still at 3, A0 now at
  // 0. Entry 2 has no width and drops out.
  const int order[] = {4, 1, 3, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.sheets[static_cast<std::size_t>(i)].index, order[i]);
  // sheetAt takes the paperSizes index and not the position in `sheets`: 2 gives null although
  // sheets[2] is filled, and 3 gives the A1 sheet.
  EXPECT_EQ(d.sheetAt(2), nullptr);
  ASSERT_NE(d.sheetAt(3), nullptr);
  EXPECT_EQ(d.sheetAt(3)->width, 841 * 40);
}

TEST(Placement, TrueSizeTakesPlotterUnitsToTheNearestStep) {
  PlotDevice d;
  std::string error;
  ASSERT_TRUE(orvhost::readPlotDevice(deviceAfter(""), d, error)) << error;
  const drawing::Placement p = drawing::trueSizePlacement(d.stepX, d.stepY);
  struct Case {
    drawing::Point2 at;
    drawing::StepPoint steps;
  };
  // 1 unit is 0.295 steps (0.025 mm / 0.0847 mm).
  const Case cases[] = {
      {{0, 0}, {0, 0}},
      {{1, 1}, {0, 0}},
      {{2, 3}, {1, 1}},
      {{11880, 8400}, {3508, 2480}},
      {{47560, 33640}, {14043, 9933}},
      {{-3, 1e12}, {-1, std::numeric_limits<std::int32_t>::max()}},
  };
  for (const Case& c : cases) {
    const drawing::StepPoint s = p.toSteps(c.at);
    EXPECT_EQ(s.x, c.steps.x) << c.at.x << "," << c.at.y;
    EXPECT_EQ(s.y, c.steps.y) << c.at.x << "," << c.at.y;
  }
  EXPECT_EQ(p.widthSteps(14), 4);  // 0.35 mm
  EXPECT_EQ(p.widthSteps(0), 0);
  EXPECT_EQ(p.widthSteps(-5), 0);
  EXPECT_EQ(p.widthSteps(std::nan("")), 0);
}

TEST(Placement, FitScalesKeepingTheAspectAndCentres) {
  PlotDevice d;
  std::string error;
  ASSERT_TRUE(orvhost::readPlotDevice(deviceAfter(""), d, error)) << error;
  const Sheet& a4 = d.sheets[0];  // 11880 x 8400, 200 units of margin
  struct Case {
    const char* name;
    drawing::Rect extent;
    double scale;
    drawing::Point2 lowerLeft;  // where the extent's lower-left corner lands, in plotter units
  };
  const Case cases[] = {
      // Wider than the room: the width fills 11480, the height is centred.
      {"wide", {1000, 1000, 12480, 2000}, 1.0, {200, 3700}},
      // Taller: the height fills 8000.
      {"tall", {0, 0, 100, 400}, 20.0, {4940, 200}},
      {"a level line", {10, 50, 1158, 50}, 10.0, {200, 4200}},
      {"an upright line", {0, 0, 0, 800}, 10.0, {5940, 200}},
      {"a point", {7, 7, 7, 7}, 1.0, {5940, 4200}},
  };
  for (const Case& c : cases) {
    const drawing::Placement p = drawing::fitPlacement(d.stepX, d.stepY, c.extent, a4);
    EXPECT_DOUBLE_EQ(p.scale, c.scale) << c.name;
    const drawing::StepPoint corner = p.toSteps({c.extent.xMin, c.extent.yMin});
    const drawing::Placement unit = drawing::trueSizePlacement(d.stepX, d.stepY);
    const drawing::StepPoint wanted = unit.toSteps(c.lowerLeft);
    EXPECT_EQ(corner.x, wanted.x) << c.name;
    EXPECT_EQ(corner.y, wanted.y) << c.name;
  }
  EXPECT_DOUBLE_EQ(drawing::fitMargin(a4), 200);
  EXPECT_DOUBLE_EQ(drawing::fitMargin(Sheet{0, 1000, 600}), 60);
}

}  // namespace
