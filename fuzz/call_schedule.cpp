/*
 * Decodes a string of bytes into numbers, point lists and changes to a PlotStat record, and
 * encodes given values as such bytes. Reader takes the bytes front to back; setField, patch and
 * setPage store what they draw from it in the record, and pointList fills a PointBlock. Writer
 * emits forms that carry a value in full, so a change to those in Reader must be made there too.
 * Tables are indexed modulo their length, so reordering or extending one changes what existing
 * input means.
 */
#include "call_schedule.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace schedule {
namespace {

constexpr std::size_t kPaper = offsetof(PlotStat, paperSizes);
constexpr std::size_t kDriverFlags =
    offsetof(PlotStat, driverEntries) + offsetof(PlotDriverEntries, driverFlags);

}  // namespace

// The type sets how many bytes fieldValue stores at the offset (2, 4 or 8), so it must match the
// record's field. Paper entries lie 64 bytes apart, heights 8 bytes in: paperSizes[2].height is at
// 2 * 64 + 8 = 136.
const Field kFields[] = {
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
    {"driverFlags", kDriverFlags, FieldType::U32},
    {"paperSizes[0].width", kPaper + 0, FieldType::F64},
    {"paperSizes[0].height", kPaper + 8, FieldType::F64},
    {"paperSizes[1].width", kPaper + 64, FieldType::F64},
    {"paperSizes[1].height", kPaper + 72, FieldType::F64},
    {"paperSizes[2].width", kPaper + 128, FieldType::F64},
    {"paperSizes[2].height", kPaper + 136, FieldType::F64},
    {"paperSizes[3].width", kPaper + 192, FieldType::F64},
    {"paperSizes[3].height", kPaper + 200, FieldType::F64},
    {"paperSizes[4].width", kPaper + 256, FieldType::F64},
    {"paperSizes[4].height", kPaper + 264, FieldType::F64},
};
const std::size_t kFieldCount = sizeof kFields / sizeof kFields[0];

// One dot per step: 1/300 inch in millimetres, in inches, and others.
const double kPageSteps[] = {25.4 / 300, 1.0 / 300, 0.25, 1.0, 0.1, 2.0, 1.0 / 3, 0.001};
const std::size_t kPageStepCount = sizeof kPageSteps / sizeof kPageSteps[0];

const std::int32_t kEdgeCoordinates[] = {
    0,       1,          -1,         2,           126,       127,        -126,
    -127,    128,        32766,      32767,       32768,     -32766,     -32767,
    -32768,  65533,      65534,      2097087,     2097088,   -2097087,   -2097088,
    1 << 30, -(1 << 30), 0x7FFFFFFF, -0x7FFFFFFF, INT32_MIN, 0x7FFFFFFE, 4096,
};
const std::size_t kEdgeCoordinateCount = sizeof kEdgeCoordinates / sizeof kEdgeCoordinates[0];

// 0.49999999999999994 is the largest double below 0.5; adding 0.5 to it in double precision rounds
// to 1.
const double kEdgeNumbers[] = {
    0.0,
    -0.0,
    1.0,
    -1.0,
    0.25,
    0.5,
    2.5,
    25.4 / 300,
    100.0,
    1e-300,
    std::numeric_limits<double>::denorm_min(),
    1e300,
    std::numeric_limits<double>::max(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(),
    2147483647.0,
    2147483648.0,
    -2147483648.0,
    -2147483649.0,
    4294967296.0,
    1073741824.0,
    0.49999999999999994,
    2147483646.5,
};
const std::size_t kEdgeNumberCount = sizeof kEdgeNumbers / sizeof kEdgeNumbers[0];

namespace {

std::int32_t saturate(std::int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

}  // namespace

PointBlock::~PointBlock() {
  release();
}

void PointBlock::release() {
  std::free(list.points);
  list = PointList{0, nullptr};
}

// `copy` keeps the points apart from the block in `list`. With `nullAddress` the count still gives
// their number while the address stays null.
void PointBlock::assign(const std::vector<PlotPoint>& points, bool nullAddress) {
  release();
  copy = points;
  list.count = static_cast<std::int32_t>(points.size());
  if (nullAddress) return;
  // Exactly the points; a list of none still gets a block, of which no byte may be read.
  list.points = static_cast<PlotPoint*>(std::malloc(points.empty() ? 1 : points.size() * 8));
  if (!points.empty()) std::memcpy(list.points, points.data(), points.size() * 8);
}

// After the last byte each read gives 0, so a truncated value is completed with zero bytes instead
// of failing.
std::uint8_t Reader::u8() {
  return at_ < size_ ? data_[at_++] : 0;
}

// Low byte first: 34 12 gives 0x1234. It is read in its own statement because C++ leaves the
// evaluation order of the operands of | open.
std::uint16_t Reader::u16() {
  const std::uint16_t lo = u8();
  return static_cast<std::uint16_t>(lo | u8() << 8);
}

std::uint32_t Reader::u32() {
  const std::uint32_t lo = u16();
  return lo | std::uint32_t{u16()} << 16;
}

double Reader::f64() {
  std::uint64_t bits = u32();
  bits |= std::uint64_t{u32()} << 32;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The tag modulo 4 picks the form, and for the table its quotient picks the entry: tag 26 has
// remainder 2 and entry 26 / 4 = 6, which is 2.5. The fraction form divides by 1 to 256, so zero
// cannot occur.
double Reader::number() {
  const std::uint8_t tag = u8();
  switch (tag % 4) {
    case 0:
      return f64();
    case 1: {
      const auto numerator = static_cast<std::int16_t>(u16());
      return static_cast<double>(numerator) / (u8() + 1.0);
    }
    case 2:
      return kEdgeNumbers[tag / 4 % kEdgeNumberCount];
    default:
      return static_cast<double>(i32());
  }
}

// last_ outlives the point and the list, so a relative form continues from the coordinate decoded
// before on that axis. Sums are formed in 64 bits and clamped: 0x7FFFFFFF plus 5 stays 0x7FFFFFFF.
// For the table, tag 46 has remainder 6 and entry 46 / 8 = 5, which is 127; entries from 32 on
// could not be reached.
std::int32_t Reader::coordinate(int axis) {
  const std::uint8_t tag = u8();
  std::int32_t v = 0;
  switch (tag % 8) {
    case 0:
      v = i32();
      break;
    case 1:
    case 2:
    case 3:
      v = saturate(std::int64_t{last_[axis]} + static_cast<std::int8_t>(u8()));
      break;
    case 4:
    case 5:
      v = saturate(std::int64_t{last_[axis]} + static_cast<std::int16_t>(u16()));
      break;
    case 6:
      v = kEdgeCoordinates[tag / 8 % kEdgeCoordinateCount];
      break;
    default:
      v = saturate(std::int64_t{last_[axis]} + i32());
      break;
  }
  last_[axis] = v;
  return v;
}

PlotPoint Reader::point() {
  const std::int32_t x = coordinate(0);
  return PlotPoint{x, coordinate(1)};
}

void Reader::pointList(PointBlock& block) {
  const std::uint8_t form = u8();
  const std::int32_t k = form / 4;
  std::vector<PlotPoint> points;
  switch (form % 4) {
    case 0:
      for (std::int32_t i = 0; i < k; ++i) points.push_back(point());
      break;
    case 1: {
      const std::int32_t count = u16() % (kMaxGeneratedPoints + 1);
      const PlotPoint first = point();
      const auto dx = static_cast<std::int16_t>(u16());
      const auto dy = static_cast<std::int16_t>(u16());
      for (std::int32_t i = 0; i < count; ++i) {
        points.push_back(
            {saturate(first.x + std::int64_t{i} * dx), saturate(first.y + std::int64_t{i} * dy)});
      }
      break;
    }
    case 2: {
      const std::int32_t count = u16() % (kMaxListedPoints + 1);
      // Stops when the input is used up; otherwise a few bytes could claim a long list padded with
      // (0, 0) points.
      for (std::int32_t i = 0; i < count && !done(); ++i) points.push_back(point());
      break;
    }
    default:
      // Lists without points: form 3 (k = 0) is empty with a block, form 11 (k = 2) is empty with
      // a null address, and form 7 (k = 1) has count -1 and a null address.
      if (k % 2 == 0) {
        block.assign(points, (k / 2) % 2 == 1);
      } else {
        block.assign(points, true);
        block.list.count = -1 - k / 2;
      }
      return;
  }
  block.assign(points, false);
}

void Reader::fieldValue(FieldType type, std::uint8_t* out) {
  switch (type) {
    case FieldType::I16: {
      const std::uint16_t v = u16();
      std::memcpy(out, &v, 2);
      return;
    }
    case FieldType::I32:
    case FieldType::U32: {
      const std::uint32_t v = u32();
      std::memcpy(out, &v, 4);
      return;
    }
    case FieldType::F64: {
      const double v = number();
      std::memcpy(out, &v, 8);
      return;
    }
  }
}

void setField(Reader& in, PlotStat& record) {
  const Field& field = kFields[in.u8() % kFieldCount];
  in.fieldValue(field.type, reinterpret_cast<std::uint8_t*>(&record) + field.offset);
}

void patch(Reader& in, PlotStat& record) {
  const std::size_t offset = in.u16() % sizeof(PlotStat);
  // The length, 1 to 16, is cut at the record's end: from offset 0x93E4 at most the last 4 bytes
  // are written.
  const std::size_t length = std::min<std::size_t>(in.u8() % 16 + 1, sizeof(PlotStat) - offset);
  auto* at = reinterpret_cast<std::uint8_t*>(&record) + offset;
  for (std::size_t i = 0; i < length; ++i) at[i] = in.u8();
}

void setPage(Reader& in, PlotStat& record) {
  // The size is in dots, with a fraction in 1/256, until the step turns it into a length: 2400.5
  // dots at step 0.25 make 600.125.
  const double wide = in.u16() + in.u8() / 256.0;
  const double high = in.u16() + in.u8() / 256.0;
  const double step = kPageSteps[in.u8() % kPageStepCount];
  const std::int32_t index = record.paperIndex;
  // setField and patch can leave any value in paperIndex, so one outside the table falls back to
  // entry 0.
  PaperSize& paper = record.paperSizes[index >= 0 && index < kPaperSizeCount ? index : 0];
  paper.width = wide * step;
  paper.height = high * step;
  record.stepSizeX = step;
  record.stepSizeY = step;
}

void Writer::u16(std::uint16_t v) {
  u8(static_cast<std::uint8_t>(v));
  u8(static_cast<std::uint8_t>(v >> 8));
}

void Writer::u32(std::uint32_t v) {
  u16(static_cast<std::uint16_t>(v));
  u16(static_cast<std::uint16_t>(v >> 16));
}

void Writer::f64(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  u32(static_cast<std::uint32_t>(bits));
  u32(static_cast<std::uint32_t>(bits >> 32));
}

void Writer::number(double v) {
  u8(0);
  f64(v);
}

// Tag 0 is the absolute form, so the point decodes alike whatever last_ holds.
void Writer::point(PlotPoint p) {
  u8(0);
  u32(static_cast<std::uint32_t>(p.x));
  u8(0);
  u32(static_cast<std::uint32_t>(p.y));
}

void Writer::pointList(const PlotPoint* points, std::size_t count) {
  // 63 * 4 = 252 still fits the form byte, while 64 * 4 would wrap to 0, an empty list. The longer
  // form's count must not exceed kMaxListedPoints, because Reader reduces it modulo that limit
  // plus one.
  if (count < 64) {
    u8(static_cast<std::uint8_t>(count * 4));
  } else {
    u8(2);
    u16(static_cast<std::uint16_t>(count));
  }
  for (std::size_t i = 0; i < count; ++i) point(points[i]);
}

}  // namespace schedule
