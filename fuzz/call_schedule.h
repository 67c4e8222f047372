// The input of the driver fuzz targets: a schedule of host calls, one operation after another,
// each an operation byte and its arguments. Every byte string is a schedule: the operation is
// the byte modulo the number of operations, and arguments that run past the end read as 0.
//
// Numbers are little-endian. Coordinates, lengths and sizes have compact forms that make small
// steps as likely as the int32 limits, so that most schedules draw something plausible and a
// few go to the edges:
//   coordinate: tag byte t; t % 8 = 0: int32 follows; 1 to 3: int8 step from the previous
//     coordinate of that axis; 4, 5: int16 step; 6: kEdgeCoordinates[t / 8 % count]; 7: int32
//     step. Steps saturate at the int32 limits. (Moves across the whole int32 range are sent
//     as thousands of commands, so they are the rarer forms.)
//   number (double): tag t; t % 4 = 0: 8 bytes of a double follow; 1: int16 / (uint8 + 1);
//     2: kEdgeNumbers[t / 4 % count]; 3: int32.
//   point list: form byte f, k = f / 4; f % 4 = 0: k points follow (0 to 63), two coordinates
//     each; 1: uint16 count (mod 8,193), a first point, then int16 steps dx, dy: point i is the
//     first plus i steps; 2: uint16 count (mod 4,096), then that many points; 3: no points: k
//     even: count 0 with a null address (k / 2 odd) or a block of no bytes; k odd: the negative
//     count -1 - k / 2 with a null address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host_records.h"

namespace schedule {

enum Operation : std::uint8_t {
  OP_INITIALIZE,  // uint32 x 3 host values, uint32 version
  OP_INSTALL,     // uint32 host value, uint8 flags: bit 0 passes no RasterServices
  OP_SET_FIELD,   // uint8 field (mod kFieldCount), then its value (below)
  OP_PATCH,       // uint16 offset (mod record size), uint8 n (mod 16, + 1), n bytes
  OP_SET_PAGE,    // uint16 + uint8/256 steps wide, the same high, uint8 step code
  OP_BEGIN_PLOT,
  OP_END_PLOT,
  OP_SELECT_PEN,        // int32 pen
  OP_MOVE_TO,           // coordinate x, coordinate y
  OP_DRAW_LINE_STRING,  // point list
  OP_PEN_UP,
  OP_SET_LINE_WEIGHT,  // int32 weight
  OP_DRAW_POINTS,      // point list
  OP_FAIL_ALLOC,       // uint8 k: the k-th following allocation is refused; 0 cancels
  OP_SERVICES,         // uint8: bit 0 empties the rasteriser's slot of RasterServices
  OP_FILL_BYTE,        // uint8: the byte that the host fills new blocks with
  OP_COUNT
};

// The PlotStat fields that OP_SET_FIELD sets, with their types: int16 and int32 fields take
// 2 and 4 bytes, uint32 4, double fields a number.
enum class FieldType : std::uint8_t { I16, I32, U32, F64 };
struct Field {
  const char* name;
  std::size_t offset;
  FieldType type;
};
extern const Field kFields[];
extern const std::size_t kFieldCount;

// The step sizes of OP_SET_PAGE, by step code modulo their count.
extern const double kPageSteps[];
extern const std::size_t kPageStepCount;

extern const std::int32_t kEdgeCoordinates[];
extern const std::size_t kEdgeCoordinateCount;
extern const double kEdgeNumbers[];
extern const std::size_t kEdgeNumberCount;

inline constexpr std::int32_t kMaxGeneratedPoints = 8192;
inline constexpr std::int32_t kMaxListedPoints = 4095;

// A point list as the host passes it: `points` is an exactly sized heap block (or null), so a
// read past `count` points is reported.
class PointBlock {
 public:
  PointBlock() = default;
  ~PointBlock();
  PointBlock(const PointBlock&) = delete;
  PointBlock& operator=(const PointBlock&) = delete;
  void assign(const std::vector<PlotPoint>& points, bool nullAddress);
  PointList list{0, nullptr};
  std::vector<PlotPoint> copy;  // what the block held when it was made
 private:
  void release();
};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  std::size_t offset() const { return at_; }

  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  double f64();  // 8 raw bytes
  double number();
  // `axis` 0 for x, 1 for y.
  std::int32_t coordinate(int axis);
  PlotPoint point();
  void pointList(PointBlock& block);
  // A field's value, as the bytes to store in the record.
  void fieldValue(FieldType type, std::uint8_t* out);

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  std::int32_t last_[2] = {0, 0};
};

// The host's own changes of the record, with their arguments from `in`: OP_SET_FIELD,
// OP_PATCH, and OP_SET_PAGE (the sheet paperSizes[paperIndex], or entry 0 when the index names
// none, and both step sizes).
void setField(Reader& in, PlotStat& record);
void patch(Reader& in, PlotStat& record);
void setPage(Reader& in, PlotStat& record);

// Writes schedules that Reader reads back, in the plain forms (for seed corpora).
class Writer {
 public:
  void op(Operation op) { u8(op); }
  void u8(std::uint8_t v) { bytes.push_back(v); }
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  void f64(double v);
  void number(double v);  // tag 0, then the double
  void point(PlotPoint p);
  // The points as they are (at most 4,095).
  void pointList(const PlotPoint* points, std::size_t count);
  std::vector<std::uint8_t> bytes;
};

}  // namespace schedule
