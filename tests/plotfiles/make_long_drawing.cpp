// make_long_drawing OUT BYTES: writes the long generated drawing (long_drawing.h) of at least
// BYTES bytes to OUT. Exit 0, 1 when it cannot be written, 2 on a usage error.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "long_drawing.h"

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long long bytes = argc == 3 ? std::strtoull(argv[2], &end, 10) : 0;
  if (argc != 3 || end == argv[2] || *end != 0) {
    std::fputs("usage: make_long_drawing OUT BYTES\n", stderr);
    return 2;
  }
  if (!plotfile_test::writeLongDrawing(argv[1], bytes)) {
    std::fprintf(stderr, "make_long_drawing: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
