// The records shared between the host and the plot drivers, in the host's 32-bit layout.
//
// Every record is declared here once; each field's offset is checked at compile time, so a
// change of compiler or target cannot move a field silently. Fields that the host keeps for
// itself are reserved bytes: no module reads or writes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orv_abi.h"

struct PlotPoint {
  std::int32_t x;
  std::int32_t y;
};

struct PointList {
  std::int32_t count;   // number of points
  PlotPoint* points;    // first of `count` consecutive points, owned by the host
};

// Inclusive extent of a raster page in dots.
struct RasterBounds {
  std::int32_t xMin;
  std::int32_t yMin;
  std::int32_t xMax;
  std::int32_t yMax;
};

// The host's line rasteriser: sets every pixel within `bounds` that the line string covers at
// `width` to `value`, in the plane at `plane` (yMax - yMin + 1 rows of `bytesPerRow` bytes, the
// first pixel of a byte in its most significant bit or nibble). `reserved` is always 0.
using RasterizeLineStringFn = std::int32_t(ORV_CDECL*)(const PlotPoint* points, std::int32_t count,
                                                       const RasterBounds* bounds,
                                                       std::uint8_t* plane,
                                                       std::int32_t bytesPerRow,
                                                       std::int32_t bitsPerPixel,
                                                       std::int32_t reserved, std::int32_t value,
                                                       std::int32_t width);

// The host's record of raster services. The drivers use only `rasterizeLineString`.
struct RasterServices {
  void* hostMembers[11];
  RasterizeLineStringFn rasterizeLineString;
};

// Entry slots. The host calls them one at a time, on its own thread.
using BeginPlotFn = std::int32_t(ORV_CDECL*)(std::int32_t* hostValue);
using EndPlotFn = void(ORV_CDECL*)();
using SelectPenFn = void(ORV_CDECL*)(std::int32_t pen);
using MoveToFn = void(ORV_CDECL*)(const PlotPoint* point);
using DrawLineStringFn = void(ORV_CDECL*)(const PointList* list);
using PenUpFn = void(ORV_CDECL*)();
using SetLineWeightFn = void(ORV_CDECL*)(std::int32_t weight);
using DrawPointsFn = void(ORV_CDECL*)(const PointList* list);
using UnusedSlot = void*;  // always null

// The block of 32 entry slots and the flags word that a driver installs into PlotStat.
struct PlotDriverEntries {
  BeginPlotFn beginPlot;             // slot 0
  EndPlotFn endPlot;                 // slot 1
  UnusedSlot slot2;
  UnusedSlot slot3;
  SelectPenFn selectPen;             // slot 4
  UnusedSlot slot5;
  MoveToFn moveTo;                   // slot 6
  DrawLineStringFn drawLineString;   // slot 7
  PenUpFn penUp;                     // slot 8
  SetLineWeightFn setLineWeight;     // slot 9
  UnusedSlot slots10to18[9];
  DrawPointsFn drawPoints;           // slot 19
  UnusedSlot slots20to31[12];
  std::uint32_t driverFlags;         // bit 0 is set by the installation
};

inline constexpr int kPlotDriverSlotCount = 32;
inline constexpr int kPlotDriverEntryWords = kPlotDriverSlotCount + 1;

struct PaperSize {
  double width;   // in the length unit of the step sizes
  double height;
  std::uint8_t hostOnly[48];
};

inline constexpr int kPaperSizeCount = 5;

// The host's plot-state record, reached only through `plotStatP`. Drivers write only the
// entry block, `currentPen`, and (the pen plotter driver) `penX`, `penY` and `penIsDown`.
struct PlotStat {
  std::uint8_t hostOnly0[0x408];
  std::int32_t penX;        // tracked pen position, device steps
  std::int32_t penY;
  std::uint8_t hostOnly1[0x414 - 0x410];
  std::int32_t penIsDown;   // non-zero while the pen is down
  std::uint8_t hostOnly2[0x4EC - 0x418];
  std::int16_t paperIndex;  // entry of paperSizes for the current sheet
  std::uint8_t hostOnly3[0x6E8 - 0x4EE];
  PaperSize paperSizes[kPaperSizeCount];
  std::uint8_t hostOnly4[0x82A - 0x828];
  std::int16_t unitsCode;       // 0..6: index of a unit factor of the raster driver
  std::uint8_t hostOnly5[0x82E - 0x82C];
  std::int16_t rasterModeCode;  // 80..85 select the raster colour mode and compression
  double stepSizeX;             // length of one device step along X
  double stepSizeY;
  std::uint8_t hostOnly6[0x18D0 - 0x840];
  double penOffset;             // distance between adjacent pens, unit of stepSizeX
  std::uint8_t hostOnly7[0x18FC - 0x18D8];
  std::int16_t startAction;     // prompt action codes
  std::int16_t endAction;
  std::int16_t penChangeAction;
  std::uint8_t hostOnly8[0x79C0 - 0x1902];
  double dotSize;               // size of the mark for a point
  std::uint8_t hostOnly9[0x79E2 - 0x79C8];
  std::int16_t currentPen;      // pen selected last
  std::uint8_t hostOnly10[0x9364 - 0x79E4];
  PlotDriverEntries driverEntries;
};

static_assert(sizeof(PlotPoint) == 8 && offsetof(PlotPoint, x) == 0 && offsetof(PlotPoint, y) == 4);
static_assert(sizeof(PointList) == 8 && offsetof(PointList, count) == 0 &&
              offsetof(PointList, points) == 4);
static_assert(sizeof(RasterBounds) == 16 && offsetof(RasterBounds, xMin) == 0 &&
              offsetof(RasterBounds, yMin) == 4 && offsetof(RasterBounds, xMax) == 8 &&
              offsetof(RasterBounds, yMax) == 12);
static_assert(offsetof(RasterServices, rasterizeLineString) == 44);

static_assert(sizeof(PlotDriverEntries) == 4 * kPlotDriverEntryWords);
static_assert(offsetof(PlotDriverEntries, beginPlot) == 4 * 0);
static_assert(offsetof(PlotDriverEntries, endPlot) == 4 * 1);
static_assert(offsetof(PlotDriverEntries, selectPen) == 4 * 4);
static_assert(offsetof(PlotDriverEntries, moveTo) == 4 * 6);
static_assert(offsetof(PlotDriverEntries, drawLineString) == 4 * 7);
static_assert(offsetof(PlotDriverEntries, penUp) == 4 * 8);
static_assert(offsetof(PlotDriverEntries, setLineWeight) == 4 * 9);
static_assert(offsetof(PlotDriverEntries, slots10to18) == 4 * 10);
static_assert(offsetof(PlotDriverEntries, drawPoints) == 4 * 19);
static_assert(offsetof(PlotDriverEntries, slots20to31) == 4 * 20);
static_assert(offsetof(PlotDriverEntries, driverFlags) == 4 * 32);

static_assert(sizeof(PaperSize) == 64 && offsetof(PaperSize, width) == 0 &&
              offsetof(PaperSize, height) == 8);

static_assert(offsetof(PlotStat, penX) == 0x408);
static_assert(offsetof(PlotStat, penY) == 0x40C);
static_assert(offsetof(PlotStat, penIsDown) == 0x414);
static_assert(offsetof(PlotStat, paperIndex) == 0x4EC);
static_assert(offsetof(PlotStat, paperSizes) == 0x6E8);
static_assert(offsetof(PlotStat, unitsCode) == 0x82A);
static_assert(offsetof(PlotStat, rasterModeCode) == 0x82E);
static_assert(offsetof(PlotStat, stepSizeX) == 0x830);
static_assert(offsetof(PlotStat, stepSizeY) == 0x838);
static_assert(offsetof(PlotStat, penOffset) == 0x18D0);
static_assert(offsetof(PlotStat, startAction) == 0x18FC);
static_assert(offsetof(PlotStat, endAction) == 0x18FE);
static_assert(offsetof(PlotStat, penChangeAction) == 0x1900);
static_assert(offsetof(PlotStat, dotSize) == 0x79C0);
static_assert(offsetof(PlotStat, currentPen) == 0x79E2);
static_assert(offsetof(PlotStat, driverEntries) == 0x9364);
static_assert(offsetof(PlotStat, driverEntries) + offsetof(PlotDriverEntries, driverFlags) ==
              0x93E4);
static_assert(sizeof(PlotStat) == 0x93E8);
