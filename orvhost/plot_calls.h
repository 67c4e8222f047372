// The host calls that a drawing becomes: made on the installed driver (LivePlotCalls) or written
// as journal lines (JournalPlotCalls) that make the very same calls when the journal is played.
// Both take the calls in the same order, so a played journal gives the bytes of the live run.
//
// The optional calls are made only where the driver has the slot (the journal writes them as
// `NAME?`): setLineWeight, penUp and moveTo. dot is drawPoints with one point where the driver
// has it, else a line string through the point twice (the journal's `dot`).
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "host_records.h"

namespace orvhost {

struct JournalWord;

class PlotCalls {
 public:
  virtual ~PlotCalls() = default;

  virtual void setPaperIndex(std::int16_t index) = 0;
  virtual void setDotSize(double size) = 0;
  // The status beginPlot returned (0: the page is ready). The journal expects 0.
  virtual std::int32_t beginPlot() = 0;
  virtual void endPlot() = 0;
  virtual void selectPen(std::int32_t pen) = 0;
  virtual void setLineWeight(std::int32_t weight) = 0;
  virtual void penUp() = 0;
  virtual void moveTo(PlotPoint point) = 0;
  virtual void drawLineString(std::span<const PlotPoint> points) = 0;
  virtual void dot(PlotPoint point) = 0;
};

// Calls the slots installed in the host's PlotStat, through the journal language's own actions.
// The heap's call site (orvHost_setCallSite) names the page: "SITE: beginPlot of page N", then
// "SITE: endPlot of page N".
class LivePlotCalls : public PlotCalls {
 public:
  explicit LivePlotCalls(std::string site);

  // False with `error` naming the first slot that a drawing needs and the driver left empty
  // (beginPlot, endPlot, selectPen, drawLineString).
  static bool driverCanDraw(std::string& error);

  void setPaperIndex(std::int16_t index) override;
  void setDotSize(double size) override;
  std::int32_t beginPlot() override;
  void endPlot() override;
  void selectPen(std::int32_t pen) override;
  void setLineWeight(std::int32_t weight) override;
  void penUp() override;
  void moveTo(PlotPoint point) override;
  void drawLineString(std::span<const PlotPoint> points) override;
  void dot(PlotPoint point) override;

 private:
  void run(const JournalWord* command, std::int32_t number, const PlotPoint* point,
           const PointList* points);

  const JournalWord* beginPlot_;
  const JournalWord* endPlot_;
  const JournalWord* selectPen_;
  const JournalWord* setLineWeight_;
  const JournalWord* penUp_;
  const JournalWord* moveTo_;
  const JournalWord* drawLineString_;
  const JournalWord* dot_;
  std::optional<std::int32_t> status_;
  std::string site_;
  int page_ = 0;
};

// Writes each call as a journal line to `out`. Write errors are the stream's state.
class JournalPlotCalls : public PlotCalls {
 public:
  explicit JournalPlotCalls(std::ostream& out) : out_(out) {}

  void setPaperIndex(std::int16_t index) override;
  void setDotSize(double size) override;
  std::int32_t beginPlot() override;
  void endPlot() override;
  void selectPen(std::int32_t pen) override;
  void setLineWeight(std::int32_t weight) override;
  void penUp() override;
  void moveTo(PlotPoint point) override;
  void drawLineString(std::span<const PlotPoint> points) override;
  void dot(PlotPoint point) override;

 private:
  void addPoint(PlotPoint p);
  void endLine();

  std::ostream& out_;
  std::string line_;
};

}  // namespace orvhost
