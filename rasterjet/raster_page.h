// The raster driver's page: its module-wide state, the sizing of the bitmap from the host's
// settings, the colour that a pen stands for and the planes that a drawing call goes to.
// The sizing, colour and dispatch functions are pure: they read and write only what they are
// given.
#pragma once

#include <cstdint>

#include "host_records.h"
#include "raster_modes.h"

namespace rasterjet {

// beginPlot's results.
inline constexpr std::int32_t kPageReady = 0;
inline constexpr std::int32_t kNoPage = 0x8000;

// The value that beginPlot stores through its argument.
inline constexpr std::int32_t kBeginPlotHostValue = 2;

// The one page state of the module. Values at load are those of the initialisers.
struct RasterPage {
  RasterBounds bounds{0, 0, 0, 0};           // inclusive extent in dots; xMin and yMin are 0
  double dotScale = 0.0;                     // dots in one unit of dotSize
  RasterServices* rasterServices = nullptr;  // the host's rasteriser record, set at installation
  std::uint8_t* pageBits = nullptr;  // the bitmap block; not null exactly while a page is held
  std::int32_t bytesPerRow = 0;      // one row of one plane
  std::int32_t lineWeight = 0;       // width of line strings
  std::int32_t colorIndex = 0;       // 0..7, from the last selectPen
  std::int32_t colorMode = COLOR_MODE_CMY;
  std::int32_t planeOffset1 = 0;  // byte offsets of planes 1, 2 and 3 from pageBits
  std::int32_t planeOffset2 = 0;
  std::int32_t planeOffset3 = 0;
  std::int32_t compressRows = 1;  // 1: rows go out run-length encoded
};

// What beginPlot reads from PlotStat.
struct PageSettings {
  double paperWidth;  // of the entry paperSizes[paperIndex], in the unit of the step sizes
  double paperHeight;
  double stepSizeX;
  double stepSizeY;
  std::int32_t unitsCode;
  std::int32_t rasterModeCode;
};

// The length of one inch in the unit that `unitsCode` names (1 metres, 2 decimetres,
// 3 centimetres, 4 millimetres, 5 feet, 6 inches); 0.0 for 0 and for any code outside 0..6.
double unitFactor(std::int32_t unitsCode);

// Sizes the page that `settings` describe. Always sets dotScale, and colorMode and compressRows
// from the raster mode code (kRasterModes).
// When the page can be held, sets bounds, bytesPerRow and the plane offsets that the colour
// mode uses (the others keep their values) and returns the block size in bytes, at least 1.
// A side is trunc(size / step + 0.5) + 1 dots, so a sheet of under half a step is a page one dot
// wide (or high). Returns 0 for a page whose size cannot be computed: a step of 0, a negative or
// non-finite step, a size that is not a number or comes to fewer than one dot (trunc below 0),
// a step count beyond int32, or a block of more than 2^31 - 1 bytes (so that every offset into
// the block fits an int32); bounds, bytesPerRow and the plane offsets are then 0.
std::uint32_t sizePage(const PageSettings& settings, RasterPage& page);

// The byte that a cleared page is filled with: 0x77 (index 7, white) in colour mode 1, else 0.
std::uint8_t fillByte(std::int32_t colorMode);

// The colour index of `pen` in `colorMode`: 7 - (pen & 7) in colour mode 1, else pen & 7.
std::int32_t colorIndexForPen(std::int32_t colorMode, std::int32_t pen);

// The rasteriser calls of one drawing call: the planes, as byte offsets from pageBits in call
// order, with the bits per pixel and pixel value that every call of them passes.
struct PlaneDispatch {
  std::int32_t count = 0;
  std::int32_t planeOffsets[kMaxPlanes] = {0, 0, 0, 0};
  std::int32_t bitsPerPixel = 1;
  std::int32_t value = 1;
};

// The planes of the colour index in the page's colour mode (planesOfIndex), in rising order:
// colour mode 1, plane 0 with 4 bits and the colour index as the value; colour mode 3 and
// index 7, plane 3 alone; otherwise one call for each set bit 0, 1, 2 of the index into planes
// 0, 1, 2 with 1 bit and value 1, none for index 0.
PlaneDispatch planesToDraw(const RasterPage& page);

}  // namespace rasterjet
