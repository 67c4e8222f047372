// A long plot file made up for the memory and speed measurements: pen-plotter art of random
// walks over an A4 sheet with circles, labels and dots, a new page every megabyte or so.
// The same size and seed give the same bytes.
#pragma once

#include <cstdint>
#include <string>

namespace plotfile_test {

// Writes about `bytes` bytes (never fewer) to `path`, a new page every `pageBytes` or so (0: all
// on one page); false when it cannot be written.
bool writeLongDrawing(const std::string& path, std::uint64_t bytes, std::uint32_t seed = 1,
                      std::uint64_t pageBytes = 1 << 20);

}  // namespace plotfile_test
