// What a test needs to know of a built 32-bit Windows module: its machine, entry point, exports,
// imports and the FileDescription of its version resource. Read through the platform's own
// image and version helpers (imagehlp, version); the module is mapped as a file, not loaded, so
// none of its code runs. Windows only.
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
  std::vector<std::string> exports;  // exported names, in the order of the export table
  // For each of `exports`, the offset in the file of what it exports (0 for no section's).
  std::vector<std::uint32_t> exportOffsets;
  std::vector<ImportedDll> imports;
  std::string fileDescription;  // of the first translation of the version resource; ASCII only
};

// Reads `path`; false with `error` set when it is not a readable 32-bit PE image.
bool read(const std::string& path, Image& image, std::string& error);

}  // namespace pe
