/*
 * Plays a journal line by line against the host's plot state and its driver, and stops at the
 * first line that fails. playLine splits a line into words, looks up the command and passes it to
 * playField when it works on a field, or else to playCommand, which reads the arguments by shape
 * and runs the command's action. The status of the last beginPlot is kept in lastStatus_, and
 * refusedLine_ remembers a refused page until the next command, or finish at the end of input, has
 * dealt with it. Error messages are escaped before they are returned.
 */
#include "journal.h"

#include <cstring>
#include <limits>
#include <sstream>
#include <string_view>

#include "display_text.h"
#include "journal_language.h"
#include "orvanta_control.h"
#include "token_message.h"

namespace orvhost {

using S = JournalShape;
using textnum::Fault;
using textnum::tokenMessage;

// The words of one line, its comment taken off: the command and the words after it.
struct JournalPlayer::Words {
  std::string command;
  std::vector<std::string> args;
  bool optional = false;  // the command was written NAME?: its slot only where the driver has it
};

namespace {

std::string usage(const JournalWord& command, const JournalWord* field = nullptr) {
  return "usage: " + journalForm(command, field);
}

// More words than the form has: the first of them is named.
std::string extraArgument(const JournalWord& command, const JournalWord* field,
                          const std::string& token) {
  return tokenMessage("extra argument (" + usage(command, field) + ")", token);
}

bool readInt32(const std::string& token, std::int32_t& value, std::string& what) {
  const Fault fault = textnum::parseInteger(token, value);
  if (fault == Fault::none) return true;
  what = tokenMessage(fault, token);
  return false;
}

// X,Y: two int32 numbers and a comma.
bool readPoint(const std::string& token, PlotPoint& point, std::string& what) {
  // Without a comma both halves count as not an integer, so the message below says that it is no
  // point.
  const std::size_t comma = token.find(',');
  PlotPoint p{};
  const Fault x = comma == std::string::npos
                      ? Fault::notInteger
                      : textnum::parseInteger(std::string_view(token).substr(0, comma), p.x);
  const Fault y = comma == std::string::npos
                      ? Fault::notInteger
                      : textnum::parseInteger(std::string_view(token).substr(comma + 1), p.y);
  if (x == Fault::none && y == Fault::none) {
    point = p;
    return true;
  }
  // A malformed half outranks one out of range: the range message is for two halves that both read
  // as integers.
  const bool notPoint = x == Fault::notInteger || y == Fault::notInteger;
  what = tokenMessage(notPoint ? "not a point X,Y" : "coordinate out of range", token);
  return false;
}

bool readPoints(const std::vector<std::string>& args, std::vector<PlotPoint>& points,
                std::string& what) {
  // After a failure the points read before the bad one stay here; the caller returns without using
  // them.
  points.clear();
  for (const std::string& token : args) {
    PlotPoint p{};
    if (!readPoint(token, p, what)) return false;
    points.push_back(p);
  }
  return true;
}

// The number of words a command's shape takes: at least `low`, at most `high`.
void wordCount(JournalShape shape, std::size_t& low, std::size_t& high) {
  low = 0;
  high = 0;
  switch (shape) {
    case S::INT32:
    case S::COUNT:
    case S::POINT:
      low = high = 1;
      return;
    case S::POINTS:
      low = 1;
      high = std::numeric_limits<std::size_t>::max();
      return;
    case S::POINTS_OR_NONE:
      high = std::numeric_limits<std::size_t>::max();
      return;
    // Shapes without words of their own keep 0 and 0, so one argument is already too many.
    default:
      return;
  }
}

// The range of an integer field.
void integerRange(JournalShape shape, std::int64_t& low, std::int64_t& high) {
  switch (shape) {
    case S::INT16:
      low = std::numeric_limits<std::int16_t>::min();
      high = std::numeric_limits<std::int16_t>::max();
      return;
    case S::UINT32:
      low = 0;
      high = std::numeric_limits<std::uint32_t>::max();
      return;
    default:
      low = std::numeric_limits<std::int32_t>::min();
      high = std::numeric_limits<std::int32_t>::max();
      return;
  }
}

std::int64_t loadInteger(JournalShape shape, const std::uint8_t* at) {
  // Copied with memcpy, since `at` is a byte address that need not be aligned for the type.
  if (shape == S::INT16) {
    std::int16_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
  }
  if (shape == S::UINT32) {
    std::uint32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
  }
  std::int32_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

void storeInteger(JournalShape shape, std::uint8_t* at, std::int64_t value) {
  if (shape == S::INT16) {
    const auto v = static_cast<std::int16_t>(value);
    std::memcpy(at, &v, sizeof v);
  } else {
    // INT32 goes this way as well: -1 becomes 0xFFFFFFFF, the same four bytes that an int32 of -1
    // has.
    const auto v = static_cast<std::uint32_t>(value);
    std::memcpy(at, &v, sizeof v);
  }
}

// The entry I of NAME[I], within the field's count.
bool readIndex(const JournalWord& field, const std::string& subject, int& index,
               std::string& what) {
  // The subject must start with the field's name, as substr needs at least that many characters.
  // NAME[2] leaves [2], and fewer than three characters cannot hold brackets and a digit.
  const std::string_view rest = std::string_view(subject).substr(std::strlen(field.name));
  std::int64_t i = 0;
  const Fault fault =
      rest.size() < 3 || rest.front() != '[' || rest.back() != ']'
          ? Fault::notInteger
          : textnum::parseInteger(rest.substr(1, rest.size() - 2), 0, field.count - 1, i);
  if (fault == Fault::none) {
    index = static_cast<int>(i);
    return true;
  }
  const std::string entry = std::string(field.name) + "[I]";
  what = tokenMessage(fault == Fault::outOfRange ? "no such entry " + entry + " (I from 0 to " +
                                                       std::to_string(field.count - 1) + ")"
                                                 : "not an entry " + entry,
                      subject);
  return false;
}

}  // namespace

bool JournalPlayer::play(std::istream& in, std::string& error) {
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    // A byte-order mark, as some editors write it, is not part of the first command.
    if (lineNumber == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    // Told before the line is played, so the observer also sees the line that fails, with its
    // comment.
    if (lineObserver_) lineObserver_(lineNumber, line);
    if (!playLine(line, lineNumber, error)) return false;
  }
  // The usual end of input sets both fail and eof; bad, or fail without eof, means that reading
  // itself broke off.
  if (in.bad() || (in.fail() && !in.eof())) {
    error = escapeForDisplay(name_) + ": cannot read the journal after line " +
            std::to_string(lineNumber);
    return false;
  }
  return finish(error);
}

std::string JournalPlayer::refusal() const {
  // refusedLine_ is set only with a nonzero lastStatus_, so the 0 here is just a fallback.
  return "beginPlot refused the page with status " +
         textnum::hex(static_cast<std::uint32_t>(lastStatus_.value_or(0)));
}

bool JournalPlayer::finish(std::string& error) {
  if (refusedLine_ == 0) return true;
  const int line = refusedLine_;
  refusedLine_ = 0;
  const std::string status = textnum::hex(static_cast<std::uint32_t>(lastStatus_.value_or(0)));
  error = escapeForDisplay(textnum::lineMessage(
      name_, line, refusal() + ", and the journal ends without `expect status " + status + "`"));
  return false;
}

bool JournalPlayer::playLine(const std::string& rawLine, int lineNumber, std::string& error) {
  std::istringstream text(rawLine.substr(0, rawLine.find('#')));
  Words words;
  // Blank and comment lines end here, before the check for a refused page, so they may stand
  // between beginPlot and its expect status.
  if (!(text >> words.command)) return true;
  for (std::string word; text >> word;) words.args.push_back(word);
  // A page that beginPlot refused: only a check of its status may come next.
  if (refusedLine_ != 0) {
    const int refused = refusedLine_;
    // Cleared for either outcome. This test looks only at the words `expect status`; the value is
    // compared later in playField.
    refusedLine_ = 0;
    if (words.command != "expect" || words.args.empty() || words.args[0] != "status") {
      const std::string status = textnum::hex(static_cast<std::uint32_t>(lastStatus_.value_or(0)));
      error = escapeForDisplay(
          textnum::lineMessage(name_, refused,
                               refusal() + ", and line " + std::to_string(lineNumber) +
                                   " goes on with " + words.command + " (write `expect status " +
                                   status + "` after beginPlot when the refusal is meant)"));
      return false;
    }
  }
  std::string what;
  // The heap names this line for the blocks obtained and the problems seen while it runs.
  orvHost_setCallSite((name_ + ":" + std::to_string(lineNumber) + " " + words.command).c_str());
  std::string_view name = words.command;
  // A lone ? keeps its mark and is looked up as it is.
  if (name.size() > 1 && name.back() == '?') {
    words.optional = true;
    name.remove_suffix(1);
  }
  const JournalWord* command = findJournalCommand(name);
  bool ok = false;
  if (command == nullptr) {
    what = tokenMessage("unknown command", words.command);
  } else if (words.optional && command->slot < 0) {
    // A negative slot marks a command that calls no driver entry, so there is nothing for the ? to
    // make optional.
    what = tokenMessage("not a slot call, so it takes no '?'", words.command);
  } else {
    ok = command->shape == S::FIELD ? playField(*command, words, what)
                                    : playCommand(*command, words, what);
    // A nonzero status does not fail this line: it is noted, and the next command or the end of
    // the journal decides whether it was expected.
    if (ok && command->slot == 0 && lastStatus_ && *lastStatus_ != 0) refusedLine_ = lineNumber;
  }
  // Control characters and bytes that are not UTF-8 never reach the terminal as they are.
  if (!ok) error = escapeForDisplay(textnum::lineMessage(name_, lineNumber, what));
  return ok;
}

bool JournalPlayer::playCommand(const JournalWord& command, const Words& words, std::string& what) {
  const std::vector<std::string>& args = words.args;
  std::size_t low = 0;
  std::size_t high = 0;
  wordCount(command.shape, low, high);
  if (args.size() < low) {
    what = usage(command);
    return false;
  }
  if (args.size() > high) {
    // high is also the index of the first word too many: with high 1, args[1] is named.
    what = extraArgument(command, nullptr, args[high]);
    return false;
  }

  std::int32_t number = 0;
  PlotPoint point{};
  switch (command.shape) {
    case S::INT32:
      if (!readInt32(args[0], number, what)) return false;
      break;
    case S::COUNT:
      if (!readInt32(args[0], number, what)) return false;
      if (number < 1) {
        what = tokenMessage("not a count of 1 or more", args[0]);
        return false;
      }
      break;
    case S::POINT:
      if (!readPoint(args[0], point, what)) return false;
      break;
    case S::POINTS:
    case S::POINTS_OR_NONE:
      if (!readPoints(args, points_, what)) return false;
      break;
    default:
      break;
  }
  // The call gets pointers to locals and to points_, so an action may use them only while it runs.
  // Just the part that this command's shape reads was filled from this line.
  const PointList list{static_cast<std::int32_t>(points_.size()), points_.data()};
  const JournalCall call{orvHost_plotStat()->driverEntries, number, &point, &list, &lastStatus_};
  // False means that the slot is empty: with ? the line then counts as played, without it the line
  // fails.
  if (!command.action(call)) {
    if (words.optional) return true;
    what = std::string(command.name) + ": slot " + std::to_string(command.slot) +
           " is empty in this driver";
    return false;
  }
  return true;
}

bool JournalPlayer::playField(const JournalWord& command, const Words& words, std::string& what) {
  const std::vector<std::string>& args = words.args;
  const bool isSet = command.name == std::string_view("set");
  if (args.empty()) {
    what = usage(command);
    return false;
  }
  const std::string& subject = args[0];
  const JournalWord* field = findJournalField(subject);
  if (field == nullptr) {
    what = tokenMessage("unknown field", subject);
    return false;
  }
  if ((field->takenBy & (isSet ? kTakenBySet : kTakenByExpect)) == 0) {
    what = tokenMessage(std::string("not a field that ") + command.name + " takes", subject);
    return false;
  }
  // Stays 0 for a field without an index, so that the stride adds nothing to its offset.
  int index = 0;
  if (field->kind == JournalKind::INDEXED_FIELD && !readIndex(*field, subject, index, what)) {
    return false;
  }
  // The field's name is args[0], so a pair needs three words and args[3] would be the first extra
  // one.
  const std::size_t values = field->shape == S::DOUBLE_PAIR ? 2 : 1;
  if (args.size() < 1 + values) {
    what = usage(command, field);
    return false;
  }
  if (args.size() > 1 + values) {
    what = extraArgument(command, field, args[1 + values]);
    return false;
  }

  // What the line says, and (for expect) what the host holds, in the same shape.
  std::uint8_t* at = reinterpret_cast<std::uint8_t*>(orvHost_plotStat()) + field->offset +
                     static_cast<std::size_t>(index) * field->stride;
  std::string found;
  bool same = true;
  if (field->shape == S::DOUBLE || field->shape == S::DOUBLE_PAIR) {
    // Every number is read before one is stored, so a pair with a bad second number leaves the
    // host's values as they were.
    double wanted[2] = {0, 0};
    for (std::size_t i = 0; i < values; ++i) {
      const Fault fault = textnum::parseDouble(args[1 + i], wanted[i]);
      if (fault != Fault::none) {
        what = tokenMessage(fault, args[1 + i]);
        return false;
      }
    }
    if (isSet) {
      std::memcpy(at, wanted, values * sizeof(double));
      return true;
    }
    double held[2] = {0, 0};
    std::memcpy(held, at, values * sizeof(double));
    for (std::size_t i = 0; i < values; ++i) {
      // Compared exactly, without a tolerance: a held 0.1 + 0.2 does not equal a wanted 0.3. Both
      // halves of a pair are listed even when only one differs.
      same = same && held[i] == wanted[i];
      found += (i > 0 ? " " : "") + textnum::shortest(held[i]);
    }
  } else {
    std::int64_t low = 0;
    std::int64_t high = 0;
    integerRange(field->shape, low, high);
    std::int64_t wanted = 0;
    // The range check comes before the store, so storeInteger's narrowing loses nothing: 40000 is
    // refused for an INT16, whose limit is 32767.
    const Fault fault = textnum::parseInteger(args[1], low, high, wanted);
    if (fault != Fault::none) {
      what = fault == Fault::outOfRange && field->kind == JournalKind::FIELD
                 ? tokenMessage(std::string("value out of range for ") + field->name, args[1])
                 : tokenMessage(fault, args[1]);
      return false;
    }
    // Statuses and flags are hex by nature: both sides of a mismatch are shown so.
    const bool hexNatured = field->kind == JournalKind::PSEUDO_FIELD || field->shape == S::UINT32;
    // The cast shows a negative value as its 32-bit pattern, so -1 has the bits FFFFFFFF.
    auto show = [hexNatured](std::int64_t v) {
      return hexNatured ? textnum::hex(static_cast<std::uint32_t>(v)) : std::to_string(v);
    };
    std::int64_t held = 0;
    if (field->kind == JournalKind::PSEUDO_FIELD) {  // status, of the last beginPlot
      if (!lastStatus_) {
        what = "expect status: no beginPlot has run";
        return false;
      }
      // Held by the player, so `at` is not read for this field.
      held = *lastStatus_;
    } else if (isSet) {
      storeInteger(field->shape, at, wanted);
      return true;
    } else {
      held = loadInteger(field->shape, at);
    }
    if (held == wanted) return true;
    // Decimal values are shown as typed; hex ones are formatted anew, so that both sides have one
    // format.
    what = "expected " + subject + " " + (hexNatured ? show(wanted) : args[1]) + ", found " +
           show(held);
    return false;
  }
  // Only the floating-point fields come this far; the integer branch has returned.
  if (same) return true;
  what = "expected " + subject;
  for (std::size_t i = 1; i < args.size(); ++i) what += " " + args[i];
  what += ", found " + found;
  return false;
}

}  // namespace orvhost
