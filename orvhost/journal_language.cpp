/*
 * Keeps the journal's commands and fields in one constexpr table and answers from it both lookups
 * and help. A lookup hands out a pointer to a row; a slot command's row carries an action that
 * takes its read arguments in a JournalCall, fetches the slot from the driver's entries and calls
 * it through callModule. A false result means that nothing was called because the slot was empty.
 * The help text walks the same rows, so a row added to the table can be found and is printed
 * without further code, but its shape must fill the JournalCall member that its action reads.
 */
#include "journal_language.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "orvanta_control.h"
#include "stack_skew.h"

namespace orvhost {
namespace {

using K = JournalKind;
using S = JournalShape;

// Both bits, 1 | 2 = 3. The status row has the expect bit alone, so testing it against kTakenBySet
// gives 0 and the help shows no set form for it.
constexpr unsigned kSetAndExpect = kTakenBySet | kTakenByExpect;

// The slot calls, by the slot's function type, under the stack skew in force; beginPlot's result
// is kept for expect status.
void invoke(BeginPlotFn slot, const JournalCall& c) {
  // Gives the driver a valid address for its argument. What it may write there is dropped; the
  // return value alone is kept, through lastStatus, which must point to the caller's optional.
  std::int32_t hostValue = 0;
  *c.lastStatus = callModule(slot, &hostValue);
}
// The overload is chosen by function type alone, so endPlot and penUp, whose entries share a type,
// both come here.
void invoke(EndPlotFn slot, const JournalCall&) {  // endPlot, penUp
  callModule(slot);
}
// Reads number, so a row that leads here needs the shape INT32 or COUNT.
void invoke(SelectPenFn slot, const JournalCall& c) {  // selectPen, setLineWeight
  callModule(slot, c.number);
}
// Reads point, which the shape POINT fills; the pointer goes to the driver as it is.
void invoke(MoveToFn slot, const JournalCall& c) {
  callModule(slot, c.point);
}
// Passes the caller's list on unchanged, so the list and its points must live until the call
// returns.
void invoke(DrawLineStringFn slot, const JournalCall& c) {  // drawLineString, drawPoints
  callModule(slot, c.points);
}

// The action of a command that calls the slot `Slot`: false when the driver left it empty.
template <auto Slot>
bool callSlot(const JournalCall& call) {
  // Slot is a pointer to member fixed at compile time, so each table row gets its own instance of
  // this function with the plain signature of JournalAction. The type of the fetched entry then
  // selects the invoke overload.
  const auto slot = call.slots.*Slot;
  if (slot == nullptr) return false;
  invoke(slot, call);
  return true;
}

// A mark at one point: drawPoints with it where the driver has slot 19, else a line string that
// goes nowhere (the point twice), which a pen plotter draws as a dot.
bool dot(const JournalCall& call) {
  const PlotDriverEntries& slots = call.slots;
  if (slots.drawPoints != nullptr) {
    // The list refers to this local copy, so both are valid only during the call. For `dot 5,7`
    // the driver gets count 1 and the point (5,7).
    PlotPoint point = *call.point;
    const PointList one{1, &point};
    callModule(slots.drawPoints, &one);
    return true;
  }
  // False only when slots 19 and 7 are both empty, since then there is no way to make the mark.
  if (slots.drawLineString == nullptr) return false;
  // Two equal points make a line string of length zero: `dot 5,7` sends count 2 with (5,7) and
  // (5,7).
  PlotPoint twice[2] = {*call.point, *call.point};
  const PointList list{2, twice};
  callModule(slots.drawLineString, &list);
  return true;
}

// Calls the host and no driver slot, so it cannot meet an empty one and returns true each time.
// Its row leaves slot at -1 for the same reason.
bool failAlloc(const JournalCall& call) {
  orvHost_failAlloc(call.number);
  return true;
}

// clang-format off
constexpr JournalWord kLanguage[] = {
    {.kind = K::COMMAND, .name = "set", .arguments = "FIELD VALUE", .shape = S::FIELD,
     .help = "store VALUE in the field FIELD (below)"},
    {.kind = K::COMMAND, .name = "beginPlot", .arguments = "", .shape = S::NONE,
     .action = &callSlot<&PlotDriverEntries::beginPlot>,
     .slot = 0,
     .help = "slot 0; `expect status` reads what it returned, and must come next when that is "
             "not 0 (a refused page)"},
    {.kind = K::COMMAND, .name = "endPlot", .arguments = "", .shape = S::NONE,
     .action = &callSlot<&PlotDriverEntries::endPlot>,
     .slot = 1, .help = "slot 1"},
    {.kind = K::COMMAND, .name = "selectPen", .arguments = "N", .shape = S::INT32,
     .action = &callSlot<&PlotDriverEntries::selectPen>,
     .slot = 4, .help = "slot 4 with pen N"},
    {.kind = K::COMMAND, .name = "moveTo", .arguments = "X,Y", .shape = S::POINT,
     .action = &callSlot<&PlotDriverEntries::moveTo>,
     .slot = 6, .help = "slot 6 with the point"},
    {.kind = K::COMMAND, .name = "drawLineString", .arguments = "X,Y [X,Y ...]",
     .shape = S::POINTS,
     .action = &callSlot<&PlotDriverEntries::drawLineString>,
     .slot = 7, .help = "slot 7 with the points in order"},
    {.kind = K::COMMAND, .name = "penUp", .arguments = "", .shape = S::NONE,
     .action = &callSlot<&PlotDriverEntries::penUp>,
     .slot = 8, .help = "slot 8"},
    {.kind = K::COMMAND, .name = "setLineWeight", .arguments = "N", .shape = S::INT32,
     .action = &callSlot<&PlotDriverEntries::setLineWeight>,
     .slot = 9, .help = "slot 9 with the width N"},
    {.kind = K::COMMAND, .name = "drawPoints", .arguments = "[X,Y ...]",
     .shape = S::POINTS_OR_NONE,
     .action = &callSlot<&PlotDriverEntries::drawPoints>,
     .slot = 19, .help = "slot 19 with the points (none: a list of count 0)"},
    {.kind = K::COMMAND, .name = "dot", .arguments = "X,Y", .shape = S::POINT,
     .action = &dot,
     .slot = 7, .help = "slot 19 with the point; where 19 is empty, slot 7 with it twice"},
    {.kind = K::COMMAND, .name = "failAlloc", .arguments = "K", .shape = S::COUNT,
     .action = &failAlloc,
     .help = "the K-th dlmSystem_orvMalloc from here on fails (1: the next)"},
    {.kind = K::COMMAND, .name = "expect", .arguments = "FIELD VALUE", .shape = S::FIELD,
     .help = "the run fails unless the field FIELD holds VALUE now"},

    {.kind = K::INDEXED_FIELD, .name = "paperSizes", .arguments = "WIDTH HEIGHT",
     .shape = S::DOUBLE_PAIR, .offset = offsetof(PlotStat, paperSizes),
     .count = kPaperSizeCount, .stride = sizeof(PaperSize), .takenBy = kSetAndExpect,
     .help = "sheet I (0 to 4): its size in the unit of the step sizes"},
    {.kind = K::PSEUDO_FIELD, .name = "status", .arguments = "VALUE", .shape = S::INT32,
     .takenBy = kTakenByExpect, .help = "the last beginPlot returned VALUE"},

    {.kind = K::FIELD, .name = "penX", .arguments = "VALUE", .shape = S::INT32,
     .offset = offsetof(PlotStat, penX), .takenBy = kSetAndExpect,
     .help = "tracked pen position, device steps"},
    {.kind = K::FIELD, .name = "penY", .arguments = "VALUE", .shape = S::INT32,
     .offset = offsetof(PlotStat, penY), .takenBy = kSetAndExpect,
     .help = "tracked pen position, device steps"},
    {.kind = K::FIELD, .name = "penIsDown", .arguments = "VALUE", .shape = S::INT32,
     .offset = offsetof(PlotStat, penIsDown), .takenBy = kSetAndExpect,
     .help = "non-zero while the pen is down"},
    {.kind = K::FIELD, .name = "paperIndex", .arguments = "VALUE", .shape = S::INT16,
     .offset = offsetof(PlotStat, paperIndex), .takenBy = kSetAndExpect,
     .help = "the entry of paperSizes for the sheet"},
    {.kind = K::FIELD, .name = "unitsCode", .arguments = "VALUE", .shape = S::INT16,
     .offset = offsetof(PlotStat, unitsCode), .takenBy = kSetAndExpect,
     .help = "unit of the lengths: 1 m, 2 dm, 3 cm, 4 mm, 5 ft, 6 in"},
    {.kind = K::FIELD, .name = "rasterModeCode", .arguments = "VALUE", .shape = S::INT16,
     .offset = offsetof(PlotStat, rasterModeCode), .takenBy = kSetAndExpect,
     .help = "80 to 85: the raster colour mode and compression"},
    {.kind = K::FIELD, .name = "stepSizeX", .arguments = "VALUE", .shape = S::DOUBLE,
     .offset = offsetof(PlotStat, stepSizeX), .takenBy = kSetAndExpect,
     .help = "length of one device step along X"},
    {.kind = K::FIELD, .name = "stepSizeY", .arguments = "VALUE", .shape = S::DOUBLE,
     .offset = offsetof(PlotStat, stepSizeY), .takenBy = kSetAndExpect,
     .help = "length of one device step along Y"},
    {.kind = K::FIELD, .name = "penOffset", .arguments = "VALUE", .shape = S::DOUBLE,
     .offset = offsetof(PlotStat, penOffset), .takenBy = kSetAndExpect,
     .help = "distance between adjacent pens, unit of stepSizeX"},
    {.kind = K::FIELD, .name = "startAction", .arguments = "VALUE", .shape = S::INT16,
     .offset = offsetof(PlotStat, startAction), .takenBy = kSetAndExpect,
     .help = "prompt action at the start of a plot"},
    {.kind = K::FIELD, .name = "endAction", .arguments = "VALUE", .shape = S::INT16,
     .offset = offsetof(PlotStat, endAction), .takenBy = kSetAndExpect,
     .help = "prompt action at the end of a plot"},
    {.kind = K::FIELD, .name = "penChangeAction", .arguments = "VALUE", .shape = S::INT16,
     .offset = offsetof(PlotStat, penChangeAction), .takenBy = kSetAndExpect,
     .help = "prompt action at a pen change"},
    {.kind = K::FIELD, .name = "dotSize", .arguments = "VALUE", .shape = S::DOUBLE,
     .offset = offsetof(PlotStat, dotSize), .takenBy = kSetAndExpect,
     .help = "size of the mark for a point"},
    {.kind = K::FIELD, .name = "currentPen", .arguments = "VALUE", .shape = S::INT16,
     .offset = offsetof(PlotStat, currentPen), .takenBy = kSetAndExpect,
     .help = "pen selected last"},
    {.kind = K::FIELD, .name = "driverFlags", .arguments = "VALUE", .shape = S::UINT32,
     .offset = offsetof(PlotStat, driverEntries) + offsetof(PlotDriverEntries, driverFlags),
     .takenBy = kSetAndExpect, .help = "flags word of the installed entry block"},
};
// clang-format on

void addLine(std::string& text, const std::string& left, std::size_t width, const char* right) {
  // `width` must be at least left.size(): the subtraction is unsigned and would wrap to a huge
  // count otherwise. Both callers pass the longest left part of their list. With width 33 and a
  // left part of 30 characters, 5 spaces follow, so the help texts line up.
  text += "  " + left;
  text.append(width - left.size() + 2, ' ');
  text += right;
  text += '\n';
}

}  // namespace

std::string journalForm(const JournalWord& command, const JournalWord* field) {
  std::string form = command.name;
  if (field == nullptr) {
    // Commands without arguments, such as endPlot, get no trailing space.
    if (*command.arguments != 0) form = form + " " + command.arguments;
    return form;
  }
  // The field's own name and arguments take the place of the command's general "FIELD VALUE". For
  // set and paperSizes this builds "set paperSizes[I] WIDTH HEIGHT".
  form = form + " " + field->name;
  if (field->kind == K::INDEXED_FIELD) form += "[I]";
  return form + " " + field->arguments;
}

std::span<const JournalWord> journalLanguage() {
  // The span views an array of static storage, so it and the row pointers that the lookups return
  // stay valid for the whole run.
  return kLanguage;
}

const JournalWord* findJournalCommand(std::string_view name) {
  for (const JournalWord& word : kLanguage) {
    // The whole word must match, case included. A trailing '?' has to be taken off before the
    // lookup, since "moveTo?" equals no row's name.
    if (word.kind == K::COMMAND && name == word.name) return &word;
  }
  return nullptr;
}

// Does not look at takenBy, so "status" is found whichever command asked; the caller has to
// compare the row's bits with its command.
const JournalWord* findJournalField(std::string_view subject) {
  for (const JournalWord& word : kLanguage) {
    if (word.kind == K::COMMAND) continue;
    const std::string_view name = word.name;
    // An indexed field matches by prefix: "paperSizes[2]" finds its row, but so does
    // "paperSizesX", so the caller must check what follows the name. substr cuts at the end of a
    // shorter subject and does not throw. The first match wins, so a later row whose name begins
    // with "paperSizes" would never be reached.
    if (word.kind == K::INDEXED_FIELD ? subject.substr(0, name.size()) == name : subject == name) {
      return &word;
    }
  }
  return nullptr;
}

const char* journalShapeType(JournalShape shape) {
  switch (shape) {
    case S::INT16:
      return "int16";
    case S::INT32:
    // COUNT differs from INT32 in its permitted range, not in its type.
    case S::COUNT:
      return "int32";
    case S::UINT32:
      return "uint32";
    case S::DOUBLE:
      return "double";
    case S::DOUBLE_PAIR:
      return "double double";
    // The remaining shapes belong to commands and have no field type to show.
    default:
      return "";
  }
}

// Collects all left parts before it writes any text, because the column widths depend on the
// longest of them.
std::string journalLanguageHelp() {
  // The commands, each set and expect followed by the forms its indexed and pseudo-fields add.
  struct Line {
    std::string left;
    // Points at a help literal of the table, which outlives the list; the left part is put
    // together here and so is owned.
    const char* right;
  };
  std::vector<Line> commands;
  for (const JournalWord& command : kLanguage) {
    if (command.kind != K::COMMAND) continue;
    commands.push_back({journalForm(command), command.help});
    if (command.shape != S::FIELD) continue;
    // Only set and expect have the shape FIELD, so whatever is not set counts as expect. Another
    // command of that shape would need a case of its own here.
    const unsigned taker = std::string_view(command.name) == "set" ? kTakenBySet : kTakenByExpect;
    for (const JournalWord& word : kLanguage) {
      // Plain fields are left out because they have a section of their own further down. So set
      // gains one extra line, for paperSizes, and expect gains two, for paperSizes and status.
      if ((word.kind == K::INDEXED_FIELD || word.kind == K::PSEUDO_FIELD) &&
          (word.takenBy & taker) != 0) {
        commands.push_back({journalForm(command, &word), word.help});
      }
    }
  }
  // Measured over plain fields alone, as no others appear in that section. The longest is
  // penChangeAction with 15 characters, so each type starts after 17.
  std::size_t nameWidth = 0;
  for (const JournalWord& word : kLanguage) {
    if (word.kind == K::FIELD) nameWidth = std::max(nameWidth, std::strlen(word.name));
  }
  std::vector<Line> fields;
  for (const JournalWord& word : kLanguage) {
    if (word.kind != K::FIELD) continue;
    std::string left = word.name;
    // Pads the name with spaces to a common width, two more than the longest name, so that the
    // types form a column inside the left part.
    left.resize(nameWidth + 2, ' ');
    fields.push_back({left + journalShapeType(word.shape), word.help});
  }
  // Each section gets its own width, so the long command forms do not push the field help to the
  // right. The longest command form, "expect paperSizes[I] WIDTH HEIGHT", has 33 characters; the
  // longest field entry has 23.
  std::size_t commandWidth = 0;
  for (const Line& line : commands) commandWidth = std::max(commandWidth, line.left.size());
  std::size_t fieldWidth = 0;
  for (const Line& line : fields) fieldWidth = std::max(fieldWidth, line.left.size());

  std::string text =
      "The journal that `orvhost plot` plays: one host call a line, in order. A '#' starts a\n"
      "comment; blank lines are skipped. Numbers are decimal or 0x hex with an optional sign, and\n"
      "a double also takes floating point (1.5, 2e-3, inf, nan). A point X,Y is two int32 numbers\n"
      "and a comma. A bad line, a call of a slot that the driver left empty or an expect that "
      "does\n"
      "not hold ends the run with a message: FILE:LINE: what was wrong: the token. A slot\n"
      "call followed by '?' (moveTo? 5,5) is made only where the driver has that slot and\n"
      "does nothing where the slot is empty.\n"
      "\n"
      "Commands:\n";
  for (const Line& line : commands) addLine(text, line.left, commandWidth, line.right);
  text += "\nFields of set and expect, in PlotStat:\n";
  for (const Line& line : fields) addLine(text, line.left, fieldWidth, line.right);
  return text;
}

}  // namespace orvhost
