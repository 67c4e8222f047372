// The viewer's plotter simulator: what it draws from a stream, and where it rejects one.
#include "plotter_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot_svg.h"

namespace {

// Hands the whole vector to the simulator and returns whether it accepted the stream. The results
// come back through sim and error, which the tests create afresh for each stream.
bool run(const std::vector<std::uint8_t>& bytes, plotview::Simulation& sim,
         plotview::StreamError& error) {
  return plotview::simulate(bytes.data(), bytes.size(), sim, error);
}

// Taken command by command, the stream moves +100,+50 with the pen up, then +5,-3, +200,0 and
// 0,+53 with it down, which gives the three segments. A pen-up move of 0,+400 follows, then
// SELECT_PEN. The last move of -305,-100 starts from 305,100, so it reaches 0,0 only if the 400
// steps were kept out of the drawing position.
TEST(PlotterStream, DrawsWithThePenDownAndAbsorbsPenCompensation) {
  // The whole plot of the pen-change example: pen 2 selected from pen 0, two line strings, the
  // compensated change back to pen 1 and the move home.
  const std::vector<std::uint8_t> stream = {
      0x06, 0x00, 0x00, 0x02, 0x71, 0x03, 0x00, 0x20, 0x64, 0x32, 0x01, 0x20, 0x05,
      0xFD, 0x40, 0x00, 0xC8, 0x00, 0x00, 0x20, 0x00, 0x35, 0x00, 0x00, 0x40, 0x00,
      0x00, 0x01, 0x90, 0x02, 0x70, 0x00, 0x40, 0xFE, 0xCF, 0xFF, 0x9C, 0x0F};
  plotview::Simulation sim;
  plotview::StreamError error;
  ASSERT_TRUE(run(stream, sim, error)) << error.message;
  // This has to stop the test on a mismatch, because the loop below indexes three segments and
  // would read past the end of a shorter vector.
  ASSERT_EQ(sim.segments.size(), 3u);
  const plotview::Segment wanted[] = {
      {2, 100, 50, 105, 47}, {2, 105, 47, 305, 47}, {2, 305, 47, 305, 100}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sim.segments[i].pen, wanted[i].pen);
    EXPECT_EQ(sim.segments[i].x0, wanted[i].x0);
    EXPECT_EQ(sim.segments[i].y0, wanted[i].y0);
    EXPECT_EQ(sim.segments[i].x1, wanted[i].x1);
    EXPECT_EQ(sim.segments[i].y1, wanted[i].y1);
  }
  // The 400-step shift before SELECT_PEN 1 moves the carriage, not the drawing position.
  EXPECT_EQ(sim.x, 0);
  EXPECT_EQ(sim.y, 0);
  // The operand 0x71 selected pen 2 for the segments above and 0x70 selects pen 1 here, so the
  // operand byte is not the bare pen number.
  EXPECT_EQ(sim.pen, 1);
  EXPECT_EQ(sim.prompts, 1);
  EXPECT_EQ(sim.plotsBegun, 1);
  EXPECT_EQ(sim.plotsEnded, 1);

  // The preview draws each segment in its pen's colour, plotter Y upward.
  const std::string svg = plotview::renderSvg(sim);
  // SVG's Y axis grows downward, so plotter Y is negated: 50 becomes -50 and 47 becomes -47.
  EXPECT_NE(svg.find("<line x1=\"100\" y1=\"-50\" x2=\"105\" y2=\"-47\" stroke=\"#1f77b4\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<line x1=\"305\" y1=\"-47\" x2=\"305\" y2=\"-100\""), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

TEST(PlotterStream, RejectsMalformedStreamsAtTheOffendingByte) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // Counted from 0 over the whole stream. A command cut short is reported at its command byte, a
    // bad operand at the operand itself: a wrong dx at offset 2 but a wrong dy at offset 3.
    std::size_t offset;
    // A fragment that the simulator's message must contain, not its full text.
    std::string message;
  };
  // In the unequal pairs case, 0x41 announces two pairs, 00 01 00 00 and 00 02 00 00. They first
  // differ in the low byte of the second dx, which is offset 7.
  const Case cases[] = {
      {"unknown command", {0x06, 0x00, 0x05}, 2, "unknown command byte 0x05"},
      {"SELECT_PEN without its pen", {0x06, 0x02}, 1, "ends inside SELECT_PEN"},
      {"SHORT_MOVE cut short", {0x06, 0x20, 0x01}, 1, "ends inside SHORT_MOVE"},
      {"SHORT_MOVE dx of -128", {0x06, 0x20, 0x80, 0x00}, 2, "dx out of range"},
      {"SHORT_MOVE dy of 127", {0x06, 0x20, 0x00, 0x7F}, 3, "dy out of range"},
      {"LONG_MOVE cut short", {0x06, 0x41, 0x00, 0x01, 0x00, 0x00, 0x00}, 1, "inside LONG_MOVE"},
      {"LONG_MOVE step of 32,767", {0x06, 0x40, 0x7F, 0xFF, 0x00, 0x00}, 2, "step too large"},
      {"LONG_MOVE step of -32,767 on y", {0x06, 0x40, 0x00, 0x00, 0x80, 0x01}, 4, "too large"},
      {"LONG_MOVE unequal pairs",
       {0x06, 0x41, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00},
       7,
       "pairs differ"},
      {"a byte above the commands", {0x80}, 0, "unknown command byte 0x80"},
      {"BEGIN_PLOT inside a plot",
       {0x06, 0x01, 0x06},
       2,
       "BEGIN_PLOT inside the plot begun at offset 0"},
      {"a second BEGIN_PLOT later on",
       {0x06, 0x0F, 0x03, 0x06, 0x00, 0x06},
       5,
       "inside the plot begun at offset 3"},
      {"a move before the first plot", {0x20, 0x01, 0x01, 0x06}, 0, "SHORT_MOVE outside a plot"},
      {"pen down between plots", {0x06, 0x0F, 0x01}, 2, "PEN_DOWN outside a plot"},
      {"END_PLOT without a plot", {0x0F}, 0, "END_PLOT outside a plot"},
  };
  for (const Case& c : cases) {
    plotview::Simulation sim;
    plotview::StreamError error;
    // EXPECT rather than ASSERT lets the remaining cases run after one fails.
    EXPECT_FALSE(run(c.bytes, sim, error)) << c.name;
    EXPECT_EQ(error.offset, c.offset) << c.name << ": " << error.message;
    EXPECT_NE(error.message.find(c.message), std::string::npos)
        << c.name << ": the message is \"" << error.message << "\"";
  }
}

// What a viewer shows must be whole: plots begun and ended, at least one of them.
TEST(PlotterStream, AViewedStreamHoldsWholePlots) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool whole;
    // Looked at only when whole is false.
    std::string message;
  };
  const Case cases[] = {
      {"one plot", {0x06, 0x00, 0x0F}, true, ""},
      {"two plots with an end prompt between", {0x06, 0x0F, 0x03, 0x06, 0x0F, 0x03}, true, ""},
      {"empty", {}, false, "the stream is empty"},
      {"prompts only", {0x03, 0x03}, false, "no plot in the stream"},
      {"cut at a command boundary",
       {0x06, 0x01, 0x20, 0x05, 0x05},
       false,
       "ends inside the plot begun at offset 0, without its END_PLOT"},
      {"the second plot cut", {0x06, 0x0F, 0x06, 0x00}, false, "plot begun at offset 2"},
  };
  for (const Case& c : cases) {
    plotview::Simulation sim;
    plotview::StreamError error;
    // The simulator itself must accept even the incomplete streams, since each ends on a command
    // boundary. Only checkStreamEnd, called afterwards with the same sim, tells them apart.
    ASSERT_TRUE(run(c.bytes, sim, error)) << c.name << ": " << error.message;
    EXPECT_EQ(plotview::checkStreamEnd(sim, c.bytes.size(), error), c.whole) << c.name;
    if (!c.whole) {
      // The fault is what fails to follow, so the offset is one past the last byte, and 0 for the
      // empty stream.
      EXPECT_EQ(error.offset, c.bytes.size()) << c.name;
      EXPECT_NE(error.message.find(c.message), std::string::npos)
          << c.name << ": the message is \"" << error.message << "\"";
    }
  }
}

}  // namespace
