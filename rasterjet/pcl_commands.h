// The PCL commands of the raster job, each named after its PCL function, and the formatting of
// the commands that carry a number. Pure: no I/O.
#pragma once

#include <cstdint>

namespace rasterjet {

// Fixed commands. ESC is 0x1B; the strings are split after it so that no letter is read as a
// hex digit of the escape.
inline constexpr char PCL_PRINTER_RESET[] =
    "\x1B"
    "E";
inline constexpr char PCL_RESOLUTION_300_DPI[] =
    "\x1B"
    "*t300R";
// The colour set-up commands belong to their colour modes: raster_modes.h.
inline constexpr char PCL_CURSOR_TO_ORIGIN[] =
    "\x1B"
    "*p0x0Y";  // x = 0, y = 0, combined
inline constexpr char PCL_COMPRESSION_RUN_LENGTH[] =
    "\x1B"
    "*b1M";
inline constexpr char PCL_START_RASTER_AT_CURSOR[] =
    "\x1B"
    "*r1A";
inline constexpr char PCL_END_RASTER[] =
    "\x1B"
    "*rB";

// Commands with a number: ESC, the group, the signed decimal number, the letter.
struct PclNumberCommand {
  const char* group;
  char letter;
};
inline constexpr PclNumberCommand PCL_SOURCE_RASTER_WIDTH = {"*r", 'S'};
inline constexpr PclNumberCommand PCL_TRANSFER_BY_PLANE = {"*b", 'V'};  // n data bytes follow
inline constexpr PclNumberCommand PCL_TRANSFER_BY_ROW = {"*b", 'W'};    // n bytes; ends the row

// Room for ESC, a two-character group, an int32 in decimal, the letter and a terminating zero.
inline constexpr int kPclCommandRoom = 24;

// Writes `command` with `value` into `out` (kPclCommandRoom bytes), zero-terminated, and returns
// its length without the terminator. The number has no leading zeros and no plus sign.
std::int32_t formatPclCommand(char* out, const PclNumberCommand& command, std::int32_t value);

}  // namespace rasterjet
