#include "journal.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "orvanta_control.h"

namespace orvhost {
namespace {

enum class FieldType { I16, I32, U32, F64 };

struct FieldInfo {
  const char* name;
  std::size_t offset;
  FieldType type;
};

constexpr std::size_t kDriverFlagsOffset =
    offsetof(PlotStat, driverEntries) + offsetof(PlotDriverEntries, driverFlags);

constexpr FieldInfo kFields[] = {
    {"penX", offsetof(PlotStat, penX), FieldType::I32},
    {"penY", offsetof(PlotStat, penY), FieldType::I32},
    {"penIsDown", offsetof(PlotStat, penIsDown), FieldType::I32},
    {"paperIndex", offsetof(PlotStat, paperIndex), FieldType::I16},
    {"unitsCode", offsetof(PlotStat, unitsCode), FieldType::I16},
    {"rasterModeCode", offsetof(PlotStat, rasterModeCode), FieldType::I16},
    {"stepSizeX", offsetof(PlotStat, stepSizeX), FieldType::F64},
    {"stepSizeY", offsetof(PlotStat, stepSizeY), FieldType::F64},
    {"penOffset", offsetof(PlotStat, penOffset), FieldType::F64},
    {"startAction", offsetof(PlotStat, startAction), FieldType::I16},
    {"endAction", offsetof(PlotStat, endAction), FieldType::I16},
    {"penChangeAction", offsetof(PlotStat, penChangeAction), FieldType::I16},
    {"dotSize", offsetof(PlotStat, dotSize), FieldType::F64},
    {"currentPen", offsetof(PlotStat, currentPen), FieldType::I16},
    {"driverFlags", kDriverFlagsOffset, FieldType::U32},
};

const FieldInfo* findField(const std::string& name) {
  for (const FieldInfo& field : kFields) {
    if (name == field.name) return &field;
  }
  return nullptr;
}

std::uint8_t* fieldAddress(const FieldInfo& field) {
  return reinterpret_cast<std::uint8_t*>(orvHost_plotStat()) + field.offset;
}

// Decimal or 0x hex, with an optional sign; the whole token must be the number.
bool parseInteger(const std::string& token, std::int64_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
  int base = 10;
  if (token.size() - i > 2 && token[i] == '0' && (token[i + 1] == 'x' || token[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == token.size()) return false;
  std::uint64_t magnitude = 0;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (magnitude > (std::uint64_t{1} << 40)) return false;  // far beyond any field
  }
  value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

bool parseInt32(const std::string& token, std::int32_t& value) {
  std::int64_t v = 0;
  if (!parseInteger(token, v) || v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  value = static_cast<std::int32_t>(v);
  return true;
}

// An integer (as above) or any floating-point form of strtod, "inf" and "nan" included.
bool parseDouble(const std::string& token, double& value) {
  std::int64_t integer = 0;
  if (parseInteger(token, integer)) {
    value = static_cast<double>(integer);
    return true;
  }
  if (token.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(token.c_str(), &end);
  // A number too large for a double is refused rather than taken as infinity ("inf" is written
  // out when meant); one too small becomes 0 or a subnormal, which is what it says.
  if (errno == ERANGE && std::isinf(value)) return false;
  return end == token.c_str() + token.size();
}

bool parsePoint(const std::string& token, PlotPoint& point) {
  const std::size_t comma = token.find(',');
  if (comma == std::string::npos) return false;
  return parseInt32(token.substr(0, comma), point.x) &&
         parseInt32(token.substr(comma + 1), point.y);
}

bool fieldRange(FieldType type, std::int64_t& low, std::int64_t& high) {
  switch (type) {
    case FieldType::I16:
      low = std::numeric_limits<std::int16_t>::min();
      high = std::numeric_limits<std::int16_t>::max();
      return true;
    case FieldType::I32:
      low = std::numeric_limits<std::int32_t>::min();
      high = std::numeric_limits<std::int32_t>::max();
      return true;
    case FieldType::U32:
      low = 0;
      high = std::numeric_limits<std::uint32_t>::max();
      return true;
    case FieldType::F64:
      return false;
  }
  return false;
}

std::int64_t readIntegerField(const FieldInfo& field) {
  const std::uint8_t* at = fieldAddress(field);
  switch (field.type) {
    case FieldType::I16: {
      std::int16_t v;
      std::memcpy(&v, at, sizeof v);
      return v;
    }
    case FieldType::I32: {
      std::int32_t v;
      std::memcpy(&v, at, sizeof v);
      return v;
    }
    case FieldType::U32: {
      std::uint32_t v;
      std::memcpy(&v, at, sizeof v);
      return v;
    }
    case FieldType::F64:
      break;
  }
  return 0;
}

void writeIntegerField(const FieldInfo& field, std::int64_t value) {
  std::uint8_t* at = fieldAddress(field);
  if (field.type == FieldType::I16) {
    const auto v = static_cast<std::int16_t>(value);
    std::memcpy(at, &v, sizeof v);
  } else {
    const auto v = static_cast<std::uint32_t>(value);
    std::memcpy(at, &v, sizeof v);
  }
}

double readDoubleField(const FieldInfo& field) {
  double v;
  std::memcpy(&v, fieldAddress(field), sizeof v);
  return v;
}

std::string formatDouble(double v) {
  std::ostringstream out;
  out.precision(17);
  out << v;
  return out.str();
}

// "paperSizes[I]" with I in range.
bool parsePaperIndex(const std::string& token, int& index) {
  static const char kPrefix[] = "paperSizes[";
  const std::size_t prefix = sizeof kPrefix - 1;
  if (token.compare(0, prefix, kPrefix) != 0 || token.size() < prefix + 2 || token.back() != ']') {
    return false;
  }
  std::int64_t v = 0;
  if (!parseInteger(token.substr(prefix, token.size() - prefix - 1), v)) return false;
  if (v < 0 || v >= kPaperSizeCount) return false;
  index = static_cast<int>(v);
  return true;
}

}  // namespace

bool JournalPlayer::fail(int lineNumber, const std::string& what, std::string& error) const {
  error = name_ + ":" + std::to_string(lineNumber) + ": " + what;
  return false;
}

bool JournalPlayer::play(std::istream& in, std::string& error) {
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    // A byte-order mark, as some editors write it, is not part of the first command.
    if (lineNumber == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (!playLine(line, lineNumber, error)) return false;
  }
  if (in.bad() || (in.fail() && !in.eof())) {
    error = name_ + ": cannot read the journal after line " + std::to_string(lineNumber);
    return false;
  }
  return true;
}

bool JournalPlayer::playLine(const std::string& rawLine, int lineNumber, std::string& error) {
  std::string line = rawLine.substr(0, rawLine.find('#'));
  std::istringstream words(line);
  std::vector<std::string> args;
  for (std::string word; words >> word;) args.push_back(word);
  if (args.empty()) return true;
  const std::string command = args[0];
  args.erase(args.begin());
  const std::size_t argc = args.size();

  PlotStat* stat = orvHost_plotStat();
  const PlotDriverEntries& slots = stat->driverEntries;
  auto emptySlot = [&](const char* name, int slot) {
    return fail(lineNumber,
                std::string(name) + ": slot " + std::to_string(slot) + " is empty in this driver",
                error);
  };
  auto wrongArgs = [&](const char* usage) {
    return fail(lineNumber, std::string("usage: ") + usage, error);
  };
  auto readPoints = [&](std::size_t first) {
    points_.clear();
    for (std::size_t i = first; i < argc; ++i) {
      PlotPoint p{};
      if (!parsePoint(args[i], p)) return false;
      points_.push_back(p);
    }
    return true;
  };

  if (command == "set" || command == "expect") {
    const bool isSet = command == "set";
    if (argc >= 1 && args[0].compare(0, 10, "paperSizes") == 0) {
      int index = 0;
      double width = 0;
      double height = 0;
      if (argc != 3 || !parsePaperIndex(args[0], index) || !parseDouble(args[1], width) ||
          !parseDouble(args[2], height)) {
        return wrongArgs(isSet ? "set paperSizes[0..4] WIDTH HEIGHT"
                               : "expect paperSizes[0..4] WIDTH HEIGHT");
      }
      PaperSize& paper = stat->paperSizes[index];
      if (isSet) {
        paper.width = width;
        paper.height = height;
        return true;
      }
      if (paper.width == width && paper.height == height) return true;
      return fail(lineNumber,
                  "expected " + args[0] + " " + args[1] + " " + args[2] + ", found " +
                      formatDouble(paper.width) + " " + formatDouble(paper.height),
                  error);
    }
    if (argc != 2) return wrongArgs(isSet ? "set FIELD VALUE" : "expect FIELD VALUE");
    if (!isSet && args[0] == "status") {
      std::int32_t want = 0;
      if (!parseInt32(args[1], want)) return fail(lineNumber, "bad number: " + args[1], error);
      if (!haveStatus_) return fail(lineNumber, "expect status: no beginPlot has run", error);
      if (lastStatus_ == want) return true;
      return fail(lineNumber,
                  "expected status " + args[1] + ", found " + std::to_string(lastStatus_), error);
    }
    const FieldInfo* field = findField(args[0]);
    if (field == nullptr) return fail(lineNumber, "unknown field: " + args[0], error);
    if (field->type == FieldType::F64) {
      double value = 0;
      if (!parseDouble(args[1], value)) return fail(lineNumber, "bad number: " + args[1], error);
      if (isSet) {
        std::memcpy(fieldAddress(*field), &value, sizeof value);
        return true;
      }
      const double found = readDoubleField(*field);
      if (found == value) return true;
      return fail(lineNumber,
                  "expected " + args[0] + " " + args[1] + ", found " + formatDouble(found), error);
    }
    std::int64_t value = 0;
    std::int64_t low = 0;
    std::int64_t high = 0;
    fieldRange(field->type, low, high);
    if (!parseInteger(args[1], value)) return fail(lineNumber, "bad number: " + args[1], error);
    if (value < low || value > high) {
      return fail(lineNumber, "value out of range for " + args[0] + ": " + args[1], error);
    }
    if (isSet) {
      writeIntegerField(*field, value);
      return true;
    }
    const std::int64_t found = readIntegerField(*field);
    if (found == value) return true;
    return fail(lineNumber,
                "expected " + args[0] + " " + args[1] + ", found " + std::to_string(found), error);
  }

  if (command == "beginPlot") {
    if (argc != 0) return wrongArgs("beginPlot");
    if (slots.beginPlot == nullptr) return emptySlot("beginPlot", 0);
    std::int32_t hostValue = 0;
    lastStatus_ = slots.beginPlot(&hostValue);
    haveStatus_ = true;
    return true;
  }
  if (command == "endPlot") {
    if (argc != 0) return wrongArgs("endPlot");
    if (slots.endPlot == nullptr) return emptySlot("endPlot", 1);
    slots.endPlot();
    return true;
  }
  if (command == "penUp") {
    if (argc != 0) return wrongArgs("penUp");
    if (slots.penUp == nullptr) return emptySlot("penUp", 8);
    slots.penUp();
    return true;
  }
  if (command == "selectPen" || command == "setLineWeight") {
    const bool pen = command == "selectPen";
    std::int32_t value = 0;
    if (argc != 1) return wrongArgs(pen ? "selectPen N" : "setLineWeight N");
    if (!parseInt32(args[0], value)) return fail(lineNumber, "bad number: " + args[0], error);
    if (pen) {
      if (slots.selectPen == nullptr) return emptySlot("selectPen", 4);
      slots.selectPen(value);
    } else {
      if (slots.setLineWeight == nullptr) return emptySlot("setLineWeight", 9);
      slots.setLineWeight(value);
    }
    return true;
  }
  if (command == "moveTo") {
    PlotPoint point{};
    if (argc != 1 || !parsePoint(args[0], point)) return wrongArgs("moveTo X,Y");
    if (slots.moveTo == nullptr) return emptySlot("moveTo", 6);
    slots.moveTo(&point);
    return true;
  }
  if (command == "drawLineString") {
    if (argc < 1 || !readPoints(0)) return wrongArgs("drawLineString X,Y [X,Y ...]");
    if (slots.drawLineString == nullptr) return emptySlot("drawLineString", 7);
    const PointList list{static_cast<std::int32_t>(points_.size()), points_.data()};
    slots.drawLineString(&list);
    return true;
  }
  if (command == "drawPoints") {
    if (!readPoints(0)) return wrongArgs("drawPoints [X,Y ...]");
    if (slots.drawPoints == nullptr) return emptySlot("drawPoints", 19);
    const PointList list{static_cast<std::int32_t>(points_.size()), points_.data()};
    slots.drawPoints(&list);
    return true;
  }
  if (command == "failAlloc") {
    std::int32_t k = 0;
    if (argc != 1 || !parseInt32(args[0], k) || k < 1) return wrongArgs("failAlloc K (K >= 1)");
    orvHost_failAlloc(k);
    return true;
  }
  return fail(lineNumber, "unknown command: " + command, error);
}

}  // namespace orvhost
