// A long DXF drawing (R12, so that any reader takes it) made up for the memory and speed
// measurements: a header, a layer table, two blocks, and then model-space entities (lines, circles,
// arcs, polylines with bulges, text, inserts of the blocks) scattered over a 400 x 300 m plan (in
// millimetres) until the file has its size. The same size and seed give the same bytes.
#pragma once

#include <cstdint>
#include <string>

namespace dxf_test {

// Writes about `bytes` bytes (never fewer) to `path`; false when it cannot be written.
bool writeLongDxf(const std::string& path, std::uint64_t bytes, std::uint32_t seed = 1);

}  // namespace dxf_test
