// The reader's drawing as host calls: what each sink call becomes, recorded as the journal lines
// that an import writes (the live calls take the same sequence). Points are given in steps: the
// placement here is one plotter unit to a step.
#include "drawing_calls.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "plot_calls.h"

namespace {

using drawing::Point2;

// Splits the journal at its newlines. The newline that ends the last line adds no empty entry, and
// empty text gives an empty list.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Puts each line on a row of its own, for readable failure messages.
std::string listed(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += "\n  " + l;
  return text;
}

// Calls that answer beginPlot with a status of their choice, writing the journal lines.
class RefusingCalls : public orvhost::JournalPlotCalls {
 public:
  // refuseAt counts pages from 1. Since pages_ is raised before it is compared, 0 matches no page
  // and nothing is refused.
  RefusingCalls(std::ostream& out, int refuseAt) : JournalPlotCalls(out), refuseAt_(refuseAt) {}
  std::int32_t beginPlot() override {
    // The journal lines are written before the answer is chosen, so a refused page leaves the same
    // lines as an accepted one. The base's own status is dropped.
    JournalPlotCalls::beginPlot();
    return ++pages_ == refuseAt_ ? 0x8000 : 0;
  }

 private:
  int refuseAt_;
  int pages_ = 0;
};

struct Case {
  const char* name;
  std::function<void(orvhost::DrawingCalls&)> draw;  // after begin()
  std::vector<std::string> lines;                    // after "set paperIndex 3", "beginPlot"
  // Cases that leave this out get 0, which refuses none.
  int refuseAt = 0;                                  // the page whose beginPlot is refused
};

// The 3 is the argument that the test passes to begin(), so the two must change together.
const std::vector<std::string> kBegin = {"set paperIndex 3", "beginPlot", "expect status 0"};
// What pen2() leads to once something is drawn. The dot size follows from the width of 4 steps and
// the factor 0.125 given to DrawingCalls: (4 + 0.5) x 0.125 = 0.5625.
const std::vector<std::string> kPenAndWidth = {"selectPen 2", "setLineWeight? 4",
                                               "set dotSize 0.5625"};

// Concatenates the groups in the order given, so that a case can reuse the fixed opening lines
// around its own.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Sends nothing by itself: the pen and width are held back until the next drawing. Keep the values
// in step with kPenAndWidth.
void pen2(orvhost::DrawingCalls& d) {
  d.selectPen(2);
  d.penWidth(4);
}

TEST(DrawingCalls, EachDrawingBecomesItsHostCalls) {
  const std::vector<Point2> path = {{0, 0}, {10, 0}, {10, 10}};
  const std::vector<Point2> onward = {{10, 10}, {20, 10}};
  const std::vector<Point2> elsewhere = {{50, 50}, {60, 50}};
  const std::vector<Case> cases = {
      {"a path: the pen and width first, then a move to its start",
       [&](orvhost::DrawingCalls& d) {
         pen2(d);
         d.polyline(path);
         d.end();
       },
       join({kPenAndWidth, {"moveTo? 0,0", "drawLineString 0,0 10,0 10,10", "penUp?", "endPlot"}})},
      {"a path that goes on from the last one's end draws on without a move",
       [&](orvhost::DrawingCalls& d) {
         pen2(d);
         d.polyline(path);
         d.polyline(onward);
         d.polyline(elsewhere);
       },
       join({kPenAndWidth,
             {"moveTo? 0,0", "drawLineString 0,0 10,0 10,10", "drawLineString 10,10 20,10",
              "penUp?", "moveTo? 50,50", "drawLineString 50,50 60,50"}})},
      {"points that round to the same step are one; a path of one step is a dot",
       [&](orvhost::DrawingCalls& d) {
         pen2(d);
         const std::vector<Point2> blur = {{0.2, 0}, {0.4, 0.3}, {5, 5}, {5.4, 4.6}};
         const std::vector<Point2> speck = {{7, 7}, {7.3, 6.8}};
         d.polyline(blur);
         d.polyline(speck);
       },
       join({kPenAndWidth, {"moveTo? 0,0", "drawLineString 0,0 5,5", "penUp?", "dot 7,7"}})},
      {"dots lift the pen between them",
       [&](orvhost::DrawingCalls& d) {
         pen2(d);
         d.dot({1, 2});
         d.dot({3, 4});
         d.polyline(std::vector<Point2>{{3, 4}, {9, 9}});
       },
       join({kPenAndWidth, {"dot 1,2", "penUp?", "dot 3,4", "drawLineString 3,4 9,9"}})},
      {"a new pen or width is sent once, before the next drawing",
       [&](orvhost::DrawingCalls& d) {
         pen2(d);
         d.polyline(path);
         d.selectPen(5);
         d.selectPen(3);
         d.penWidth(0.4);
         d.polyline(onward);
         d.penWidth(0.6);
         d.dot({1, 1});
       },
       join({kPenAndWidth,
             {"moveTo? 0,0", "drawLineString 0,0 10,0 10,10", "penUp?", "selectPen 3",
              "setLineWeight? 0", "set dotSize 0.0625", "moveTo? 10,10",
              "drawLineString 10,10 20,10", "setLineWeight? 1", "set dotSize 0.1875", "penUp?",
              "dot 1,1"}})},
      {"a new page ends the plot and begins another, whose drawing gets the pen anew",
       [&](orvhost::DrawingCalls& d) {
         pen2(d);
         d.polyline(path);
         d.newPage();
         d.polyline(onward);
         d.end();
       },
       join({kPenAndWidth,
             {"moveTo? 0,0", "drawLineString 0,0 10,0 10,10", "penUp?", "endPlot", "beginPlot",
              "expect status 0"},
             kPenAndWidth,
             {"moveTo? 10,10", "drawLineString 10,10 20,10", "penUp?", "endPlot"}})},
      {"a refused page stops the drawing",
       [&](orvhost::DrawingCalls& d) {
         pen2(d);
         d.polyline(path);
         d.newPage();
         d.polyline(onward);
         d.dot({1, 1});
         d.newPage();
         d.end();
       },
       join({kPenAndWidth,
             {"moveTo? 0,0", "drawLineString 0,0 10,0 10,10", "penUp?", "endPlot", "beginPlot",
              "expect status 0"}}),
       2},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    RefusingCalls calls(out, c.refuseAt);
    drawing::Placement unit;  // one unit a step
    // dotSize for a mark of w steps: (w + 0.5) x 0.125
    orvhost::DrawingCalls drawing(calls, unit, 0.125, nullptr);
    ASSERT_TRUE(drawing.begin(3)) << c.name;
    c.draw(drawing);
    const std::vector<std::string> got = linesOf(out.str());
    EXPECT_EQ(got, join({kBegin, c.lines})) << c.name << ":" << listed(got);
    EXPECT_EQ(drawing.refused(), c.refuseAt != 0) << c.name;
    if (c.refuseAt != 0) {
      EXPECT_EQ(drawing.refusedStatus(), 0x8000) << c.name;
      EXPECT_EQ(drawing.pagesBegun(), c.refuseAt) << c.name;
    }
  }
}

TEST(DrawingCalls, AFirstPageRefusedIsTold) {
  std::ostringstream out;
  RefusingCalls calls(out, 1);
  orvhost::DrawingCalls drawing(calls, drawing::Placement{}, 0.1, nullptr);
  EXPECT_FALSE(drawing.begin(0));
  drawing.polyline(std::vector<Point2>{{0, 0}, {1, 1}});
  drawing.end();
  EXPECT_EQ(linesOf(out.str()),
            (std::vector<std::string>{"set paperIndex 0", "beginPlot", "expect status 0"}));
}

TEST(DrawingCalls, WarningsGoToTheHandlerWithTheirOffsets) {
  std::ostringstream out;
  orvhost::JournalPlotCalls calls(out);
  std::vector<std::string> warnings;
  orvhost::DrawingCalls drawing(calls, drawing::Placement{}, 0.1,
                                [&](drawing::InputPlace where, std::string_view message) {
                                  warnings.push_back(where.text() + " " + std::string(message));
                                });
  drawing.warning(drawing::InputPlace::byte(17), "a number out of range");
  drawing.warning(drawing::InputPlace::line(9), "an entity cut short");
  EXPECT_EQ(warnings, (std::vector<std::string>{"byte 17 a number out of range",
                                                "line 9 an entity cut short"}));
  EXPECT_EQ(out.str(), "");
}

}  // namespace
