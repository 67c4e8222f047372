/*
 * Turns the steps of a drawing into driver calls or into journal text, behind one interface. The
 * live side looks up its journal words once, and its drawing methods go through run() to the
 * word's action with the slots installed at that moment; only beginPlot gives a result back,
 * through status_. The journal side builds each entry in line_, and endLine() sends it to the
 * stream and empties the buffer for the next.
 */
#include "plot_calls.h"

#include <charconv>

#include "journal_language.h"
#include "number_text.h"
#include "orvanta_control.h"

namespace orvhost {

// run() uses these pointers unchecked, so each name must be one that the journal language knows.
LivePlotCalls::LivePlotCalls(std::string site)
    : beginPlot_(findJournalCommand("beginPlot")),
      endPlot_(findJournalCommand("endPlot")),
      selectPen_(findJournalCommand("selectPen")),
      setLineWeight_(findJournalCommand("setLineWeight")),
      penUp_(findJournalCommand("penUp")),
      moveTo_(findJournalCommand("moveTo")),
      drawLineString_(findJournalCommand("drawLineString")),
      dot_(findJournalCommand("dot")),
      site_(std::move(site)) {}

// Call it once the driver is installed, since it reads the slots as they stand. They are tried in
// table order: with 1 and 7 both empty, the message names slot 1, endPlot.
bool LivePlotCalls::driverCanDraw(std::string& error) {
  const PlotDriverEntries& slots = orvHost_plotStat()->driverEntries;
  struct Needed {
    bool present;
    const char* name;
    int slot;
  };
  const Needed needed[] = {
      {slots.beginPlot != nullptr, "beginPlot", 0},
      {slots.endPlot != nullptr, "endPlot", 1},
      {slots.selectPen != nullptr, "selectPen", 4},
      {slots.drawLineString != nullptr, "drawLineString", 7},
  };
  for (const Needed& n : needed) {
    if (!n.present) {
      error = std::string("the driver cannot draw a plot file: its slot ") +
              std::to_string(n.slot) + " (" + n.name + ") is empty";
      return false;
    }
  }
  return true;
}

void LivePlotCalls::run(const JournalWord* command, std::int32_t number, const PlotPoint* point,
                        const PointList* points) {
  const JournalCall call{orvHost_plotStat()->driverEntries, number, point, points, &status_};
  // An optional slot that the driver left empty does nothing; driverCanDraw checked the others.
  command->action(call);
}

void LivePlotCalls::setPaperIndex(std::int16_t index) {
  orvHost_plotStat()->paperIndex = index;
}
void LivePlotCalls::setDotSize(double size) {
  orvHost_plotStat()->dotSize = size;
}
std::int32_t LivePlotCalls::beginPlot() {
  // The page number goes up before the call and endPlot reuses it, so the first page is 1.
  orvHost_setCallSite((site_ + ": beginPlot of page " + std::to_string(++page_)).c_str());
  // Clears the status of the page before, so that it can't pass for this one; when the action sets
  // none, the result is 0.
  status_.reset();
  run(beginPlot_, 0, nullptr, nullptr);
  return status_.value_or(0);
}
void LivePlotCalls::endPlot() {
  orvHost_setCallSite((site_ + ": endPlot of page " + std::to_string(page_)).c_str());
  run(endPlot_, 0, nullptr, nullptr);
}
void LivePlotCalls::selectPen(std::int32_t pen) {
  run(selectPen_, pen, nullptr, nullptr);
}
void LivePlotCalls::setLineWeight(std::int32_t weight) {
  run(setLineWeight_, weight, nullptr, nullptr);
}
void LivePlotCalls::penUp() {
  run(penUp_, 0, nullptr, nullptr);
}
void LivePlotCalls::moveTo(PlotPoint point) {
  run(moveTo_, 0, &point, nullptr);
}
void LivePlotCalls::drawLineString(std::span<const PlotPoint> points) {
  // The slot only reads the points (PointList has no const form).
  const PointList list{static_cast<std::int32_t>(points.size()),
                       const_cast<PlotPoint*>(points.data())};
  run(drawLineString_, 0, nullptr, &list);
}
void LivePlotCalls::dot(PlotPoint point) {
  run(dot_, 0, &point, nullptr);
}

// The point (-5, 12) is appended as " -5,12"; the leading blank separates it from the command or
// the point before it.
void JournalPlotCalls::addPoint(PlotPoint p) {
  // " X,Y": an int32 takes 11 characters at most.
  char text[32];
  text[0] = ' ';
  char* at = std::to_chars(text + 1, text + 13, p.x).ptr;
  *at++ = ',';
  at = std::to_chars(at, text + sizeof text, p.y).ptr;
  line_.append(text, at);
}

void JournalPlotCalls::endLine() {
  line_ += '\n';
  out_ << line_;
  line_.clear();
}

void JournalPlotCalls::setPaperIndex(std::int16_t index) {
  line_ = "set paperIndex " + std::to_string(index);
  endLine();
}
void JournalPlotCalls::setDotSize(double size) {
  line_ = "set dotSize " + textnum::shortest(size);
  endLine();
}
std::int32_t JournalPlotCalls::beginPlot() {
  // Two journal lines in one entry: the call, and the check of its status when the journal is
  // played. Nothing runs here, so the result is 0 in any case.
  line_ = "beginPlot\nexpect status 0";
  endLine();
  return 0;
}
void JournalPlotCalls::endPlot() {
  line_ = "endPlot";
  endLine();
}
void JournalPlotCalls::selectPen(std::int32_t pen) {
  line_ = "selectPen " + std::to_string(pen);
  endLine();
}
void JournalPlotCalls::setLineWeight(std::int32_t weight) {
  line_ = "setLineWeight? " + std::to_string(weight);
  endLine();
}
void JournalPlotCalls::penUp() {
  line_ = "penUp?";
  endLine();
}
void JournalPlotCalls::moveTo(PlotPoint point) {
  line_ = "moveTo?";
  addPoint(point);
  endLine();
}
void JournalPlotCalls::drawLineString(std::span<const PlotPoint> points) {
  line_ = "drawLineString";
  for (const PlotPoint& p : points) addPoint(p);
  endLine();
}
void JournalPlotCalls::dot(PlotPoint point) {
  line_ = "dot";
  addPoint(point);
  endLine();
}

}  // namespace orvhost
