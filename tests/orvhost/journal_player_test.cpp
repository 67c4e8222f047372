// The journal player against the stand-in host library, with recording slots in PlotStat: each
// command calls its slot with its arguments, each field of the table lands in its PlotStat
// member, and every bad line is reported as FILE:LINE: what was wrong: the token.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "host_capture.h"
#include "journal.h"
#include "journal_language.h"
#include "number_text.h"

namespace {

// The slot calls the player made, one line each: "selectPen 9", "drawPoints 1,2 3,4".
std::vector<std::string> gCalls;
// What recordBeginPlot returns to the player; a nonzero value plays a page the driver refuses. A
// slot is a plain function pointer and cannot carry test state, hence the global. SetUp puts it
// back to 0 so that a refusal set by one test does not reach the next.
std::int32_t gBeginPlotStatus = 0;

// Each point comes with its own leading space, so the result can be added straight after a command
// name: points (1,2) and (3,4) give " 1,2 3,4". A null list and an empty one both give "", so a
// record does not tell them apart.
std::string pointsText(const PointList* list) {
  std::string text;
  for (std::int32_t i = 0; list != nullptr && i < list->count; ++i) {
    text += " " + std::to_string(list->points[i].x) + "," + std::to_string(list->points[i].y);
  }
  return text;
}

// The word " null" is added when the player passes no place for the host value, so a row that
// wants plain "beginPlot" also proves that the pointer was there.
std::int32_t ORV_CDECL recordBeginPlot(std::int32_t* hostValue) {
  gCalls.push_back(std::string("beginPlot") + (hostValue != nullptr ? "" : " null"));
  return gBeginPlotStatus;
}
void ORV_CDECL recordEndPlot() {
  gCalls.push_back("endPlot");
}
void ORV_CDECL recordSelectPen(std::int32_t pen) {
  gCalls.push_back("selectPen " + std::to_string(pen));
}
void ORV_CDECL recordMoveTo(const PlotPoint* p) {
  gCalls.push_back("moveTo " + std::to_string(p->x) + "," + std::to_string(p->y));
}
// Also receives dot when drawPoints is empty: "dot 5,6" is then recorded as "drawLineString 5,6
// 5,6".
void ORV_CDECL recordDrawLineString(const PointList* list) {
  gCalls.push_back("drawLineString" + pointsText(list));
}
void ORV_CDECL recordPenUp() {
  gCalls.push_back("penUp");
}
void ORV_CDECL recordSetLineWeight(std::int32_t weight) {
  gCalls.push_back("setLineWeight " + std::to_string(weight));
}
// Serves both drawPoints and dot, so "dot 5,-6" is recorded as "drawPoints 5,-6". With no points
// the record is the bare name.
void ORV_CDECL recordDrawPoints(const PointList* list) {
  gCalls.push_back("drawPoints" + pointsText(list));
}

// A test plays a journal text through play(), then looks at three results: the error text, the
// calls left in gCalls, and the PlotStat behind stat_. The slots write only to gCalls, so the
// player's own work on PlotStat can be seen apart from any driver.
class JournalPlayerTest : public ::testing::Test {
 protected:
  // stat_ has to be set before fillSlots, which writes through it. Clearing the globals here makes
  // each test independent of the order in which the tests run.
  void SetUp() override {
    stat_ = &testing_host::freshHost();
    fillSlots();
    gCalls.clear();
    gBeginPlotStatus = 0;
  }

  // Kept apart from SetUp because the test of empty slots calls it again before each row, to put
  // back what the row before took out. Only the slots that the journal commands reach are set.
  void fillSlots() {
    PlotDriverEntries& e = stat_->driverEntries;
    e.beginPlot = &recordBeginPlot;
    e.endPlot = &recordEndPlot;
    e.selectPen = &recordSelectPen;
    e.moveTo = &recordMoveTo;
    e.drawLineString = &recordDrawLineString;
    e.penUp = &recordPenUp;
    e.setLineWeight = &recordSetLineWeight;
    e.drawPoints = &recordDrawPoints;
  }

  // Plays `text` as the journal "j"; the error, or "" when it ran to its end.
  std::string play(const std::string& text) {
    // A new player for each call, so the status of a beginPlot does not carry over from one play()
    // to the next. The PlotStat does carry over, which lets a test set a field in one call and
    // expect it in another.
    orvhost::JournalPlayer player("j");
    std::istringstream in(text);
    std::string error;
    if (player.play(in, error)) return "";
    // An empty string means success here, so a failure that left no message needs a text of its
    // own or it would pass as a good run.
    return error.empty() ? "(failed without a message)" : error;
  }

  // Points at the host's own PlotStat, taken afresh in SetUp; the fixture does not own it.
  PlotStat* stat_ = nullptr;
};

// Runs with every slot of the table filled, so the forms with '?' must act just like the plain
// ones. The rows where the slots are missing are in the two tests that follow.
TEST_F(JournalPlayerTest, EachCommandCallsItsSlotWithItsArguments) {
  struct Case {
    const char* line;
    const char* call;  // as recorded; null: no slot call
  };
  // The rows also pin how numbers are read: 0x10 is hexadecimal and recorded as 16, +4 is accepted
  // and recorded as 4, and the moveTo row uses both ends of a 32-bit integer, where a narrower
  // type or a lost sign would show.
  const Case cases[] = {
      {"beginPlot", "beginPlot"},
      {"endPlot", "endPlot"},
      {"selectPen -7", "selectPen -7"},
      {"selectPen 0x10", "selectPen 16"},
      {"moveTo -2147483648,2147483647", "moveTo -2147483648,2147483647"},
      {"drawLineString 1,2", "drawLineString 1,2"},
      {"drawLineString 1,2 -3,+4 0x10,0", "drawLineString 1,2 -3,4 16,0"},
      {"penUp", "penUp"},
      {"setLineWeight 3", "setLineWeight 3"},
      {"drawPoints", "drawPoints"},
      {"drawPoints 5,6 7,8", "drawPoints 5,6 7,8"},
      {"dot 5,-6", "drawPoints 5,-6"},
      {"moveTo? 1,2", "moveTo 1,2"},
      {"setLineWeight? 4", "setLineWeight 4"},
      {"  selectPen\t2   # a comment", "selectPen 2"},
      {"failAlloc 1", nullptr},
      {"# only a comment", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    // The record grows with each call, so it is cleared for each row; otherwise the second row
    // would find "beginPlot" in front of its own "endPlot".
    gCalls.clear();
    EXPECT_EQ(play(c.line), "") << c.line;
    // A null call means an empty list, not a list holding an empty string: the player must not
    // have touched any of the recording slots.
    const std::vector<std::string> want =
        c.call == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.call};
    EXPECT_EQ(gCalls, want) << c.line;
  }
}

// With its slot empty, each slot command names the slot; the table's slot numbers are those of
// the entry block.
TEST_F(JournalPlayerTest, AnEmptySlotIsNamedByItsNumber) {
  // `empty` is a plain function pointer; the lambdas in the table capture nothing, so they convert
  // to it. Each takes out just the slots its line could use.
  struct Case {
    const char* line;
    int slot;
    void (*empty)(PlotDriverEntries&);
  };
  const Case cases[] = {
      {"beginPlot", 0, [](PlotDriverEntries& e) { e.beginPlot = nullptr; }},
      {"endPlot", 1, [](PlotDriverEntries& e) { e.endPlot = nullptr; }},
      {"selectPen 1", 4, [](PlotDriverEntries& e) { e.selectPen = nullptr; }},
      {"moveTo 1,1", 6, [](PlotDriverEntries& e) { e.moveTo = nullptr; }},
      {"drawLineString 1,1", 7, [](PlotDriverEntries& e) { e.drawLineString = nullptr; }},
      {"penUp", 8, [](PlotDriverEntries& e) { e.penUp = nullptr; }},
      {"setLineWeight 1", 9, [](PlotDriverEntries& e) { e.setLineWeight = nullptr; }},
      {"drawPoints", 19, [](PlotDriverEntries& e) { e.drawPoints = nullptr; }},
      {"dot 1,1", 7,
       [](PlotDriverEntries& e) {
         // Both slots have to go. With drawPoints alone empty, dot would draw through
         // drawLineString and succeed; with both empty the message names slot 7, the fallback, and
         // not 19.
         e.drawPoints = nullptr;
         e.drawLineString = nullptr;
       }},
  };
  // Guards the table against the language growing: a new command with a slot number makes this
  // count larger than the number of rows and fails the test. Words with a negative slot are left
  // out, as they have no slot to empty.
  int slotCommands = 0;
  for (const orvhost::JournalWord& word : orvhost::journalLanguage()) {
    if (word.kind == orvhost::JournalKind::COMMAND && word.slot >= 0) ++slotCommands;
  }
  EXPECT_EQ(slotCommands, static_cast<int>(std::size(cases))) << "a slot command has no case";
  for (const Case& c : cases) {
    // Puts back the slot that the row before took out, so that each row meets a driver lacking
    // only what it names.
    fillSlots();
    c.empty(stat_->driverEntries);
    gCalls.clear();
    // The command's name is the text up to the first space. For a line without one, such as
    // "penUp", find gives npos and substr takes the whole line.
    const std::string name = std::string(c.line).substr(0, std::string(c.line).find(' '));
    // For "moveTo 1,1" this wants "j:1: moveTo: slot 6 is empty in this driver".
    EXPECT_EQ(play(c.line),
              "j:1: " + name + ": slot " + std::to_string(c.slot) + " is empty in this driver");
    // The other slots are still filled, so this also shows that the player did not call a
    // neighbour in place of the empty one.
    EXPECT_EQ(gCalls, std::vector<std::string>{}) << c.line;
  }
}

// NAME? calls the slot only where the driver has it, and is silent where it is empty; dot falls
// back to a line string through its point twice. Only slot calls take the '?'.
TEST_F(JournalPlayerTest, OptionalCallsAndDotsFollowTheSlotsThatAreThere) {
  // The slots are emptied once for the whole test; beginPlot, endPlot, selectPen and
  // drawLineString stay filled. The checks after the table rely on moveTo still being empty.
  PlotDriverEntries& e = stat_->driverEntries;
  e.moveTo = nullptr;
  e.penUp = nullptr;
  e.setLineWeight = nullptr;
  e.drawPoints = nullptr;
  struct Case {
    const char* line;
    const char* call;  // null: none
  };
  // The four silent rows name the slots emptied above, and selectPen? shows that the mark does not
  // hold back a slot that is there.
  const Case cases[] = {
      {"moveTo? 1,2", nullptr},        {"penUp?", nullptr},
      {"setLineWeight? 3", nullptr},   {"drawPoints? 1,1", nullptr},
      {"selectPen? 2", "selectPen 2"}, {"dot 5,6", "drawLineString 5,6 5,6"},
  };
  for (const Case& c : cases) {
    gCalls.clear();
    EXPECT_EQ(play(c.line), "") << c.line;
    EXPECT_EQ(gCalls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{})
        << c.line;
  }
  // The same empty slot is an error once the '?' is gone, which shows that the silence above came
  // from the mark.
  EXPECT_EQ(play("moveTo 1,2"), "j:1: moveTo: slot 6 is empty in this driver");
  EXPECT_EQ(play("set? paperIndex 1"), "j:1: not a slot call, so it takes no '?': set?");
  EXPECT_EQ(play("failAlloc? 1"), "j:1: not a slot call, so it takes no '?': failAlloc?");
  // The mark excuses an empty slot but not missing arguments. The slot is empty here too, so the
  // usage error has to win, and its text shows the command without the '?'.
  EXPECT_EQ(play("moveTo?"), "j:1: usage: moveTo X,Y");
}

// Every field of the table: set lands in the PlotStat member of that name (so at its offset and
// with its width), expect reads it back, and the ends of the member's range go in and out
// unchanged.
TEST_F(JournalPlayerTest, EveryFieldLandsInItsMember) {
  // Members of different types are all read as double so that one table can hold them. Nothing is
  // lost: a double holds every 32-bit integer exactly, signed or unsigned, and these are the
  // widest integers here.
  struct Case {
    const char* name;
    std::function<double(const PlotStat&)> member;
    double low, high;
  };
  constexpr double i16Min = std::numeric_limits<std::int16_t>::min();
  constexpr double i16Max = std::numeric_limits<std::int16_t>::max();
  constexpr double i32Min = std::numeric_limits<std::int32_t>::min();
  constexpr double i32Max = std::numeric_limits<std::int32_t>::max();
  // The double fields use -1e300, far beyond what a float can hold, and 0.1, which has no exact
  // binary form, so a value that passed through a narrower type or a shortened text would come
  // back changed.
  const Case cases[] = {
      {"penX", [](const PlotStat& s) { return s.penX; }, i32Min, i32Max},
      {"penY", [](const PlotStat& s) { return s.penY; }, i32Min, i32Max},
      {"penIsDown", [](const PlotStat& s) { return s.penIsDown; }, i32Min, i32Max},
      {"paperIndex", [](const PlotStat& s) { return s.paperIndex; }, i16Min, i16Max},
      {"unitsCode", [](const PlotStat& s) { return s.unitsCode; }, i16Min, i16Max},
      {"rasterModeCode", [](const PlotStat& s) { return s.rasterModeCode; }, i16Min, i16Max},
      {"stepSizeX", [](const PlotStat& s) { return s.stepSizeX; }, -1e300, 0.1},
      {"stepSizeY", [](const PlotStat& s) { return s.stepSizeY; }, -1e300, 0.1},
      {"penOffset", [](const PlotStat& s) { return s.penOffset; }, -1e300, 0.1},
      {"startAction", [](const PlotStat& s) { return s.startAction; }, i16Min, i16Max},
      {"endAction", [](const PlotStat& s) { return s.endAction; }, i16Min, i16Max},
      {"penChangeAction", [](const PlotStat& s) { return s.penChangeAction; }, i16Min, i16Max},
      {"dotSize", [](const PlotStat& s) { return s.dotSize; }, -1e300, 0.1},
      {"currentPen", [](const PlotStat& s) { return s.currentPen; }, i16Min, i16Max},
      {"driverFlags", [](const PlotStat& s) { return s.driverEntries.driverFlags; }, 0,
       4294967295.0},
  };
  // A field added to the language without a row here makes the two counts differ. The bool of each
  // comparison adds 0 or 1.
  int fields = 0;
  for (const orvhost::JournalWord& word : orvhost::journalLanguage()) {
    fields += word.kind == orvhost::JournalKind::FIELD;
  }
  EXPECT_EQ(fields, static_cast<int>(std::size(cases))) << "a field of the table has no case";
  for (const Case& c : cases) {
    // The PlotStat is cleared before each value so that a leftover cannot pass for a fresh store.
    // That empties the driver's slots as well, which does no harm because set and expect call
    // none. The high end comes last, and the check after this loop uses it.
    for (const double value : {c.low, c.high}) {
      *stat_ = PlotStat{};
      // The text has to read back as exactly the same double, or the comparison with the member
      // would fail for a value such as 0.1.
      const std::string text = textnum::shortest(value);
      const std::string name = c.name;
      // Stops the test if the set fails, since the member would then still hold its cleared value
      // and the checks after it would say nothing useful.
      ASSERT_EQ(play("set " + name + " " + text), "") << name;
      EXPECT_EQ(c.member(*stat_), value) << name;
      EXPECT_EQ(play("expect " + name + " " + text), "") << name;
    }
    // Flags are hex by nature, and shown so on both sides.
    const bool flags = std::string(c.name) == "driverFlags";
    // Still the high value from the loop, and no row has 7 as its high end, so the expectation
    // must fail. For penX the message is "j:1: expected penX 7, found 2147483647".
    const double held = c.member(*stat_);
    EXPECT_EQ(
        play("expect " + std::string(c.name) + " 7"),
        "j:1: expected " + std::string(c.name) + (flags ? " 0x7" : " 7") + ", found " +
            (flags ? textnum::hex(static_cast<std::uint32_t>(held)) : textnum::shortest(held)));
  }
}

TEST_F(JournalPlayerTest, PaperEntriesAndTheBeginPlotStatus) {
  // Both lines are one journal: the first stores the pair, the second reads it back. The fraction
  // in 1189.5 would be lost in an integer member.
  EXPECT_EQ(play("set paperSizes[4] 841 1189.5\nexpect paperSizes[4] 841 1189.5"), "");
  EXPECT_EQ(stat_->paperSizes[4].width, 841.0);
  EXPECT_EQ(stat_->paperSizes[4].height, 1189.5);
  // The entry before stays at zero, so the index was neither shifted nor spread over two sheets.
  EXPECT_EQ(stat_->paperSizes[3].width, 0.0);
  // Only the height differs, yet the message shows the whole pair on both sides. The entry is
  // still there from the play above.
  EXPECT_EQ(play("expect paperSizes[4] 841 0.1"),
            "j:1: expected paperSizes[4] 841 0.1, found 841 1189.5");

  // 0x8000 and 32768 are the same number, so both spellings must match. The message shows the
  // status in hex however the journal wrote it.
  gBeginPlotStatus = 0x8000;
  EXPECT_EQ(play("beginPlot\nexpect status 0x8000\nexpect status 32768"), "");
  EXPECT_EQ(play("beginPlot\nexpect status 0"), "j:2: expected status 0x0, found 0x8000");
  // Earlier calls did run beginPlot, but each play() has a new player. Even 0 is refused, so a
  // status that was never returned cannot be taken for success.
  EXPECT_EQ(play("expect status 0"), "j:1: expect status: no beginPlot has run");
}

// A page that beginPlot refused must be checked by the very next command, `expect status`.
TEST_F(JournalPlayerTest, ARefusedPageMustBeCheckedNext) {
  struct Case {
    const char* name;
    std::int32_t status;
    const char* journal;
    const char* message;  // "" when the journal plays
  };
  // The message begins at the line of beginPlot and then names the line that went on without the
  // check: in the penX row those are 2 and 3. Comments and blank lines do not count as the next
  // command, so the first row passes with two such lines in between.
  const Case cases[] = {
      {"checked", 0x8000, "beginPlot\n# a comment\n\nexpect status 0x8000\nendPlot", ""},
      {"checked for another status", 0x8000, "beginPlot\nexpect status 0",
       "j:2: expected status 0x0, found 0x8000"},
      {"a drawing call next", 0x8000, "beginPlot\ndrawLineString 0,0 1,1",
       "j:1: beginPlot refused the page with status 0x8000, and line 2 goes on with "
       "drawLineString (write `expect status 0x8000` after beginPlot when the refusal is meant)"},
      {"another expect next", 0x8000, "set penX 1\nbeginPlot\nexpect penX 1",
       "j:2: beginPlot refused the page with status 0x8000, and line 3 goes on with expect"},
      {"the end next", 0x1, "beginPlot\n# nothing more",
       "j:1: beginPlot refused the page with status 0x1, and the journal ends without `expect "
       "status 0x1`"},
      {"a page that was not refused", 0, "beginPlot\nendPlot", ""},
  };
  for (const Case& c : cases) {
    gBeginPlotStatus = c.status;
    const std::string error = play(c.journal);
    if (c.message[0] == 0) {
      EXPECT_EQ(error, "") << c.name;
    } else {
      // Only the start is compared, so a row may leave off the closing hint, as the penX row does.
      // An error shorter than the wanted text comes back whole from substr and still fails.
      EXPECT_EQ(error.substr(0, std::string(c.message).size()), c.message) << c.name;
    }
  }
}

TEST_F(JournalPlayerTest, ABadLineNamesItsPlaceWhatWasWrongAndTheToken) {
  struct Case {
    const char* line;
    const char* message;  // after "j:1: "
  };
  // Rows that look alike pin different checks. The index -1 is a number outside the array, while x
  // is no index at all. In moveTo, 4294967296 is 2 to the 32nd and would become 0 if it were cut
  // to 32 bits. Names are matched with their case, so beginplot is unknown.
  const Case cases[] = {
      {"penDown", "unknown command: penDown"},
      {"beginplot", "unknown command: beginplot"},
      {"endPlot now", "extra argument (usage: endPlot): now"},
      {"selectPen", "usage: selectPen N"},
      {"selectPen x", "not an integer: x"},
      {"selectPen 1.5", "not an integer: 1.5"},
      {"selectPen 2147483648", "number out of range: 2147483648"},
      {"selectPen 1 2", "extra argument (usage: selectPen N): 2"},
      {"moveTo", "usage: moveTo X,Y"},
      {"moveTo 5", "not a point X,Y: 5"},
      {"moveTo 1,x", "not a point X,Y: 1,x"},
      {"moveTo 1,", "not a point X,Y: 1,"},
      {"moveTo 1,2,3", "not a point X,Y: 1,2,3"},
      {"moveTo 1,4294967296", "coordinate out of range: 1,4294967296"},
      {"moveTo -2147483649,0", "coordinate out of range: -2147483649,0"},
      {"moveTo 1,2 3,4", "extra argument (usage: moveTo X,Y): 3,4"},
      {"drawLineString", "usage: drawLineString X,Y [X,Y ...]"},
      {"drawLineString 1,2 3", "not a point X,Y: 3"},
      {"drawPoints 1,2 x,4", "not a point X,Y: x,4"},
      {"failAlloc", "usage: failAlloc K"},
      {"failAlloc 0", "not a count of 1 or more: 0"},
      {"failAlloc -1", "not a count of 1 or more: -1"},
      {"set", "usage: set FIELD VALUE"},
      {"set penZ 1", "unknown field: penZ"},
      {"set penX", "usage: set penX VALUE"},
      {"set penX 1 2", "extra argument (usage: set penX VALUE): 2"},
      {"set penX 1.5", "not an integer: 1.5"},
      {"set rasterModeCode 32768", "value out of range for rasterModeCode: 32768"},
      {"set driverFlags -1", "value out of range for driverFlags: -1"},
      {"set penX 99999999999999999999", "value out of range for penX: 99999999999999999999"},
      {"set stepSizeX 1e999", "number out of range: 1e999"},
      {"set stepSizeX 1,5", "not a number: 1,5"},
      {"set status 0", "not a field that set takes: status"},
      {"set paperSizes[5] 1 2", "no such entry paperSizes[I] (I from 0 to 4): paperSizes[5]"},
      {"set paperSizes[-1] 1 2", "no such entry paperSizes[I] (I from 0 to 4): paperSizes[-1]"},
      {"set paperSizes[x] 1 2", "not an entry paperSizes[I]: paperSizes[x]"},
      {"set paperSizes 1 2", "not an entry paperSizes[I]: paperSizes"},
      {"set paperSizes[0 1 2", "not an entry paperSizes[I]: paperSizes[0"},
      {"set paperSizes[0] 1", "usage: set paperSizes[I] WIDTH HEIGHT"},
      {"set paperSizes[0] 1 2 3", "extra argument (usage: set paperSizes[I] WIDTH HEIGHT): 3"},
      {"set paperSizes[0] 1 inf2", "not a number: inf2"},
      {"expect", "usage: expect FIELD VALUE"},
      {"expect status", "usage: expect status VALUE"},
      {"expect status x", "not an integer: x"},
      {"expect penX 0x", "not an integer: 0x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(play(c.line), std::string("j:1: ") + c.message) << c.line;
    // The record is not cleared between rows: SetUp left it empty, and it must stay so through the
    // whole table, since a line is checked in full before its slot is called.
    EXPECT_EQ(gCalls, std::vector<std::string>{}) << c.line;
  }
}

TEST_F(JournalPlayerTest, StopsAtTheFirstBadLineAndNamesIt) {
  EXPECT_EQ(play("\xEF\xBB\xBF"
                 "beginPlot\n\n# comment\nselectPen 2\r\npenDown\nendPlot\n"),
            "j:5: unknown command: penDown");
  // The calls made before the bad line stand, and endPlot after it is not reached.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"beginPlot", "selectPen 2"}));
}

}  // namespace
