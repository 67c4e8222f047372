// The raster mode codes and the colour modes they select, declared once: the driver sizes,
// clears, draws and sends its page from this table, the PCL viewer reads the driver's jobs by it,
// and the tests model the page with it. Header only and plain constexpr data, so that the module
// (built without exceptions and RTTI) and the programs outside it read the same rows.
//
// A pen's colour: its low three bits pick a colour index (colorIndexOfPen); the index picks the
// planes that a drawing call goes to (planesOfIndex, bit p for plane p) and, in a mode of more
// than one bit a dot, is itself the value drawn. Every plane is drawn with 1 and cleared to
// "no ink" in the planar modes; the indexed mode's page is cleared to index 7, white.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rasterjet {

enum ColorMode : std::int32_t {
  COLOR_MODE_INDEXED = 1,  // plane 0 only, 4 bits a dot: device-RGB palette index
  COLOR_MODE_CMY = 2,      // planes 0, 1, 2: cyan, magenta, yellow, 1 bit a dot
  COLOR_MODE_KCMY = 3,     // planes 0, 1, 2 as above and plane 3: black
};

// The PCL colour set-up commands, each written in one piece. ESC is 0x1B.
// Configure image data and its 6 data bytes: device RGB, indexed by pixel, 4 bits per index,
// 0, 0, 0 bits of the primaries.
inline constexpr std::uint8_t PCL_CONFIGURE_IMAGE_DATA_INDEXED_RGB[] = {
    0x1B, '*', 'v', '6', 'W', 0x00, 0x01, 0x04, 0x00, 0x00, 0x00};
// Simple colour, 3 planes, device CMY; and 4 planes, device KCMY.
inline constexpr std::uint8_t PCL_SIMPLE_COLOR_CMY[] = {0x1B, '*', 'r', '-', '3', 'U'};
inline constexpr std::uint8_t PCL_SIMPLE_COLOR_KCMY[] = {0x1B, '*', 'r', '-', '4', 'U'};

inline constexpr int kMaxPlanes = 4;

struct ColorModeInfo {
  ColorMode mode;
  const char* name;
  std::int32_t planes;           // planes of the page, each bytesPerRow x rows
  std::int32_t bitsPerDot;       // in each plane; the first dot of a byte in its high bits
  std::uint8_t fillByte;         // every byte of a cleared page
  const std::uint8_t* pclSetup;  // the colour set-up command of the job
  std::int32_t pclSetupLength;
  std::int32_t sendOrder[kMaxPlanes];  // the planes of one row in the order they are sent
  std::uint8_t colorIndexOfPen[8];     // by pen & 7
  std::uint8_t planesOfIndex[8];       // by colour index: bit p set, drawn into plane p
};

// clang-format off
inline constexpr ColorModeInfo kColorModes[] = {
    // Device-RGB palette indexes: pen 0 white, 1 cyan, 2 magenta, 4 yellow, 7 black.
    {.mode = COLOR_MODE_INDEXED, .name = "indexed RGB", .planes = 1, .bitsPerDot = 4,
     .fillByte = 0x77, .pclSetup = PCL_CONFIGURE_IMAGE_DATA_INDEXED_RGB,
     .pclSetupLength = sizeof PCL_CONFIGURE_IMAGE_DATA_INDEXED_RGB, .sendOrder = {0},
     .colorIndexOfPen = {7, 6, 5, 4, 3, 2, 1, 0}, .planesOfIndex = {1, 1, 1, 1, 1, 1, 1, 1}},
    // Bit 0 of the pen cyan, bit 1 magenta, bit 2 yellow: one plane for each.
    {.mode = COLOR_MODE_CMY, .name = "CMY", .planes = 3, .bitsPerDot = 1,
     .fillByte = 0x00, .pclSetup = PCL_SIMPLE_COLOR_CMY,
     .pclSetupLength = sizeof PCL_SIMPLE_COLOR_CMY, .sendOrder = {0, 1, 2},
     .colorIndexOfPen = {0, 1, 2, 3, 4, 5, 6, 7}, .planesOfIndex = {0, 1, 2, 3, 4, 5, 6, 7}},
    // As CMY, but index 7 (all three inks) is the black plane alone, and black is sent first,
    // as PCL's KCMY arrangement expects.
    {.mode = COLOR_MODE_KCMY, .name = "KCMY", .planes = 4, .bitsPerDot = 1,
     .fillByte = 0x00, .pclSetup = PCL_SIMPLE_COLOR_KCMY,
     .pclSetupLength = sizeof PCL_SIMPLE_COLOR_KCMY, .sendOrder = {3, 0, 1, 2},
     .colorIndexOfPen = {0, 1, 2, 3, 4, 5, 6, 7}, .planesOfIndex = {0, 1, 2, 3, 4, 5, 6, 8}},
};
// clang-format on

// The colour mode of `colorMode`; any value other than 1 and 3 counts as 2, CMY.
constexpr const ColorModeInfo& colorModeInfo(std::int32_t colorMode) {
  for (const ColorModeInfo& info : kColorModes) {
    if (info.mode == colorMode) return info;
  }
  return kColorModes[1];
}

// The colour mode of a PCL colour set-up command as the driver writes it; null for any other.
constexpr const ColorModeInfo* colorModeOfSetup(const std::uint8_t* bytes, std::size_t length) {
  for (const ColorModeInfo& info : kColorModes) {
    if (static_cast<std::size_t>(info.pclSetupLength) != length) continue;
    bool same = true;
    for (std::size_t i = 0; i < length; ++i) same = same && info.pclSetup[i] == bytes[i];
    if (same) return &info;
  }
  return nullptr;
}

// The raster mode codes of PlotStat::rasterModeCode. Even codes compress rows.
struct RasterMode {
  std::int32_t code;
  const ColorModeInfo* colors;
  bool compressRows;
};

inline constexpr RasterMode kRasterModes[] = {
    {.code = 80, .colors = &kColorModes[1], .compressRows = true},
    {.code = 81, .colors = &kColorModes[1], .compressRows = false},
    {.code = 82, .colors = &kColorModes[0], .compressRows = true},
    {.code = 83, .colors = &kColorModes[0], .compressRows = false},
    {.code = 84, .colors = &kColorModes[2], .compressRows = true},
    {.code = 85, .colors = &kColorModes[2], .compressRows = false},
};

// What any other code selects: CMY, rows sent as they stand.
inline constexpr RasterMode kOtherRasterMode = {0, &kColorModes[1], false};

constexpr const RasterMode& rasterMode(std::int32_t code) {
  for (const RasterMode& mode : kRasterModes) {
    if (mode.code == code) return mode;
  }
  return kOtherRasterMode;
}

// The rows agree with themselves: each colour mode is found by its mode and by its set-up
// command, sends each of its planes once a row, and draws only into planes it has; a pen's
// colour index is one of the eight that planesOfIndex covers.
constexpr bool colorModesAreConsistent() {
  for (const ColorModeInfo& info : kColorModes) {
    if (&colorModeInfo(info.mode) != &info) return false;
    if (colorModeOfSetup(info.pclSetup, static_cast<std::size_t>(info.pclSetupLength)) != &info)
      return false;
    if (info.planes < 1 || info.planes > kMaxPlanes) return false;
    unsigned sent = 0;
    for (int k = 0; k < info.planes; ++k) sent |= 1u << info.sendOrder[k];
    if (sent != (1u << info.planes) - 1) return false;
    for (const std::uint8_t index : info.colorIndexOfPen) {
      if (index > 7) return false;
    }
    for (const std::uint8_t planes : info.planesOfIndex) {
      if ((planes >> info.planes) != 0) return false;
    }
  }
  return true;
}
static_assert(colorModesAreConsistent());

}  // namespace rasterjet
