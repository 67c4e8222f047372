// The journal language, as one table: every command the journal player takes, every PlotStat
// field that `set` and `expect` take, the pseudo-fields that only `expect` takes and the indexed
// fields. Each row has its name, the shape of its arguments, what it does and one line of help;
// the player dispatches from the rows, and `orvhost help journal` (and so docs/journal.md) prints
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host_records.h"

namespace orvhost {

enum class JournalKind {
  COMMAND,        // the first word of a line
  FIELD,          // a PlotStat field: set FIELD VALUE, expect FIELD VALUE
  PSEUDO_FIELD,   // a value of the host's, not of PlotStat: expect only
  INDEXED_FIELD,  // an entry of a PlotStat array: NAME[I] and its values
};

// How the words after a command (or after a field's name) are read.
enum class JournalShape {
  NONE,            // nothing
  INT32,           // one int32 number
  COUNT,           // one int32 number, 1 or more
  POINT,           // one point X,Y of two int32 numbers
  POINTS,          // one point or more
  POINTS_OR_NONE,  // any number of points, none included
  FIELD,           // a field's name and then its value, by the field's shape
  INT16,           // fields: one number of the field's width
  UINT32,
  DOUBLE,
  DOUBLE_PAIR,  // two doubles: a paper entry's width and height
};

// Which commands take a field.
inline constexpr unsigned kTakenBySet = 1;
inline constexpr unsigned kTakenByExpect = 2;

// What a command line hands to its action, its arguments read.
struct JournalCall {
  const PlotDriverEntries& slots;
  std::int32_t number;                      // INT32, COUNT
  const PlotPoint* point;                   // POINT
  const PointList* points;                  // POINTS, POINTS_OR_NONE
  std::optional<std::int32_t>* lastStatus;  // beginPlot stores its result here
};

// Runs the command; false when the slot it calls is empty in the driver.
using JournalAction = bool (*)(const JournalCall& call);

struct JournalWord {
  JournalKind kind;
  const char* name;
  const char* arguments;  // as help shows them after the name ("X,Y [X,Y ...]", "VALUE")
  JournalShape shape;
  // Commands: the action (none for set and expect, which the player runs itself) and the slot
  // it calls (-1: none).
  JournalAction action = nullptr;
  int slot = -1;
  // Fields: where the value lives in PlotStat (an indexed field's entry I at offset + I x
  // stride), the commands that take it, and a pseudo-field's meaning is the player's.
  std::size_t offset = 0;
  int count = 0;
  std::size_t stride = 0;
  unsigned takenBy = 0;
  const char* help = "";
};

// Every row, commands first, then the fields in the order of the help.
std::span<const JournalWord> journalLanguage();

// The command named `name`, or null.
const JournalWord* findJournalCommand(std::string_view name);

// The field that `subject` (the word after set or expect) names: a field or pseudo-field by its
// name, an indexed field by its name followed by anything (NAME[I], read by the player); null
// when none does.
const JournalWord* findJournalField(std::string_view subject);

// A line's form as help and usage messages show it: "moveTo X,Y"; with a field, the set or
// expect line of that field: "set paperSizes[I] WIDTH HEIGHT", "expect status VALUE".
std::string journalForm(const JournalWord& command, const JournalWord* field = nullptr);

// "int16", "int32", "uint32", "double" or "double double": a field's type, for help.
const char* journalShapeType(JournalShape shape);

// The language as `orvhost help journal` prints it and docs/journal.md shows it.
std::string journalLanguageHelp();

}  // namespace orvhost
