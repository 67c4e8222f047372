// make_long_dxf OUT BYTES: writes the long generated DXF drawing (long_dxf.h) of about BYTES
// bytes to OUT. Exit 1 when it cannot be written, 2 on a usage error.
#include <cstdio>
#include <cstdlib>

#include "long_dxf.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_long_dxf OUT BYTES\n", stderr);
    return 2;
  }
  const unsigned long long bytes = std::strtoull(argv[2], nullptr, 10);
  return dxf_test::writeLongDxf(argv[1], bytes) ? 0 : 1;
}
