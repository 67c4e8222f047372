// Slot calls that a careless host makes out of order, through the real modules: drawing outside
// a plot, two beginPlots, endPlot twice, calls after a refused page, pen and weight before the
// page, and point lists that hold nothing or are not there. Neither driver may crash or send
// anything but what it defines: penplot's exact bytes, and for rasterjet either nothing or the
// very job that the same plot made in order gives. Every case runs under each of the host's fill
// bytes, so that a job holding bytes the driver never wrote would differ, and must leave the
// host's heap clean.
//
// (The drivers' own tests cover the calls one by one: tests/pen/pen_slots_test.cpp for empty and
// null lists, tests/raster/raster_slots_test.cpp for the calls between pages as the rasteriser
// sees them.)
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "heap_check.h"
#include "host_capture.h"
#include "journal.h"
#include "orvanta_control.h"
#include "plot_session.h"

namespace {

enum class Driver { PEN, RASTER };

PlotPoint gPoints[3] = {{3, 3}, {30, 8}, {10, 10}};

// Calls that a journal cannot write: lists that hold nothing, or hold what is not there.
const std::map<std::string, std::function<void(const PlotDriverEntries&)>>& directCalls() {
  static const std::map<std::string, std::function<void(const PlotDriverEntries&)>> calls = {
      {"@drawLineString null", [](const PlotDriverEntries& s) { s.drawLineString(nullptr); }},
      {"@drawLineString count 0",
       [](const PlotDriverEntries& s) {
         const PointList list{0, gPoints};
         s.drawLineString(&list);
       }},
      {"@drawLineString count -3",
       [](const PlotDriverEntries& s) {
         const PointList list{-3, gPoints};
         s.drawLineString(&list);
       }},
      {"@drawLineString count 3, no points",
       [](const PlotDriverEntries& s) {
         const PointList list{3, nullptr};
         s.drawLineString(&list);
       }},
      {"@drawPoints null", [](const PlotDriverEntries& s) { s.drawPoints(nullptr); }},
      {"@drawPoints count -3",
       [](const PlotDriverEntries& s) {
         const PointList list{-3, gPoints};
         s.drawPoints(&list);
       }},
      {"@drawPoints count 3, no points",
       [](const PlotDriverEntries& s) {
         const PointList list{3, nullptr};
         s.drawPoints(&list);
       }},
  };
  return calls;
}

struct Outcome {
  std::string output;  // hex bytes
  std::vector<std::string> heapFailures;
};

// A session of its own: load, install, the raster page settings of `mode` and one page in order
// (so that the module's page state is that of a host's second plot), then `calls` with the
// output cleared before them.
Outcome play(Driver driver, std::int16_t mode, const std::string& calls, std::int32_t fill) {
  orvHost_setFillByte(fill);
  Outcome outcome;
  {
    orvhost::PlotDriver module;
    std::string error;
    const char* file = driver == Driver::PEN ? PENPLOT_MODULE : RASTERJET_MODULE;
    if (!orvhost::openPlotDriver(file, orvhost::kDefaultHostVersion, module, error)) {
      ADD_FAILURE() << error;
      return outcome;
    }
    orvhost::JournalPlayer player("case");
    std::string lines;
    if (driver == Driver::RASTER) {
      lines =
          "set paperSizes[0] 40 12\nset stepSizeX 1\nset stepSizeY 1\nset unitsCode 6\n"
          "set dotSize 10.16\nset rasterModeCode " +
          std::to_string(mode) + "\nbeginPlot\nendPlot\n";
    }
    std::istringstream setup(lines);
    EXPECT_TRUE(player.play(setup, error)) << error;
    testing_host::clearCapture();

    std::istringstream in(calls);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      const auto direct = directCalls().find(line);
      if (direct != directCalls().end()) {
        direct->second(orvHost_plotStat()->driverEntries);
      } else if (!player.playLine(line, number, error)) {
        ADD_FAILURE() << error;
      }
    }
    outcome.output = testing_host::outputHex();
    EXPECT_TRUE(module.module.unload());
  }
  outcome.heapFailures = orvhost::heapFailures();
  orvHost_setFillByte(0xA5);
  return outcome;
}

struct Case {
  const char* name;
  Driver driver;
  std::string calls;
  // What the driver sends: these hex bytes ("" for nothing), or, where `sameAs` is given, what it
  // sends for those calls.
  std::string bytes;
  std::string sameAs;
};

const char kLineA[] = "drawLineString 3,3 36,9\n";
const char kLineB[] = "drawLineString 2,10 30,1 39,11\n";

TEST(SlotOrder, OutOfOrderCallsSendOnlyWhatTheDriverDefines) {
  const std::string a = kLineA;
  const std::string b = kLineB;
  const Case cases[] = {
      // penplot keeps no state of its own: each call sends its commands whenever it comes, and
      // beginPlot starts the tracked position afresh.
      {"pen: two beginPlots", Driver::PEN, "beginPlot\nbeginPlot\n", "06 00 06 00", ""},
      {"pen: endPlot twice", Driver::PEN, "beginPlot\nendPlot\nendPlot\n",
       "06 00 00 02 70 00 0F 00 02 70 00 0F", ""},
      {"pen: drawing before beginPlot, then a plot", Driver::PEN,
       "drawLineString 5,5 10,5\nbeginPlot\ndrawLineString 1,1 2,2\nendPlot\n",
       "00 20 05 05 01 20 05 00 06 00 00 20 01 01 01 20 01 01 00 02 70 00 20 FE FE 0F", ""},
      // rasterjet draws only on a page it holds and sends nothing before endPlot.
      {"raster: drawing before beginPlot is not kept for the page", Driver::RASTER,
       "selectPen 7\nsetLineWeight 2\n" + a + "drawPoints 5,5 20,6\nbeginPlot\nendPlot\n", "",
       "beginPlot\nendPlot\n"},
      {"raster: pen and weight chosen before beginPlot hold on the page", Driver::RASTER,
       "setLineWeight 3\nselectPen 6\nbeginPlot\n" + b + "endPlot\n", "",
       "beginPlot\nsetLineWeight 3\nselectPen 6\n" + b + "endPlot\n"},
      {"raster: a second beginPlot drops the first page unwritten", Driver::RASTER,
       "beginPlot\nselectPen 7\n" + a + "beginPlot\n" + b + "endPlot\n", "",
       "beginPlot\nselectPen 7\n" + b + "endPlot\n"},
      {"raster: endPlot twice writes the job once", Driver::RASTER,
       "beginPlot\nselectPen 1\n" + a + "endPlot\nendPlot\n", "",
       "beginPlot\nselectPen 1\n" + a + "endPlot\n"},
      {"raster: a refused page takes every call and writes nothing", Driver::RASTER,
       "set stepSizeX 0\nbeginPlot\nexpect status 0x8000\nselectPen 7\nsetLineWeight 4\n" + a +
           "drawPoints 5,5\nendPlot\nendPlot\n",
       "", ""},
      {"raster: a page refused for want of memory gives the held page back unwritten",
       Driver::RASTER,
       "beginPlot\nselectPen 7\n" + a + "failAlloc 1\nbeginPlot\nexpect status 0x8000\n" + b +
           "drawPoints 5,5\nendPlot\n",
       "", ""},
      {"raster: after a refused page the next page is whole", Driver::RASTER,
       "failAlloc 1\nbeginPlot\nexpect status 0x8000\nselectPen 3\n" + a +
           "beginPlot\nexpect status 0\n" + b + "endPlot\n",
       "", "beginPlot\nselectPen 3\n" + b + "endPlot\n"},
      {"raster: lists of no points, or of points that are not there, draw nothing", Driver::RASTER,
       "beginPlot\nselectPen 7\n@drawLineString null\n@drawLineString count 0\n"
       "@drawLineString count -3\n@drawLineString count 3, no points\n@drawPoints null\n"
       "@drawPoints count -3\n@drawPoints count 3, no points\ndrawPoints\nendPlot\n",
       "", "beginPlot\nendPlot\n"},
  };
  for (const Case& c : cases) {
    const std::vector<std::int16_t> modes = c.driver == Driver::RASTER
                                                ? std::vector<std::int16_t>{80, 81, 82, 83, 84, 85}
                                                : std::vector<std::int16_t>{0};
    for (const std::int16_t mode : modes) {
      const std::string context = std::string(c.name) + (mode != 0 ? ", mode " : "") +
                                  (mode != 0 ? std::to_string(mode) : "");
      const std::string wanted =
          c.sameAs.empty() ? c.bytes : play(c.driver, mode, c.sameAs, 0xA5).output;
      if (!c.sameAs.empty()) {
        ASSERT_FALSE(wanted.empty()) << context << ": the plot in order";
      }
      for (const std::int32_t fill : {0x00, 0xFF, 0xA5}) {
        const Outcome outcome = play(c.driver, mode, c.calls, fill);
        EXPECT_EQ(outcome.output, wanted) << context << ", fill " << fill;
        std::string failures;
        for (const std::string& line : outcome.heapFailures) failures += "\n  " + line;
        EXPECT_EQ(failures, "") << context << ", fill " << fill;
      }
    }
  }
}

}  // namespace
