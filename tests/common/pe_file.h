// Reads what a test needs from a 32-bit PE file: its exports, its imports and the
// FileDescription of its version resource. Plain file parsing, no loader involved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pe {

struct ImportedDll {
  std::string name;                     // as written in the import table, e.g. "KERNEL32.dll"
  std::vector<std::string> names;       // functions imported by name
  std::vector<std::uint16_t> ordinals;  // functions imported by ordinal
};

struct Image {
  std::uint16_t machine = 0;
  std::uint32_t entryPointRva = 0;
  std::vector<std::string> exports;  // exported names
  std::vector<ImportedDll> imports;
  std::string fileDescription;  // from the version resource, ASCII only
};

// Reads `path`; false with `error` set when it is not a readable 32-bit PE image.
bool read(const std::string& path, Image& image, std::string& error);

}  // namespace pe
