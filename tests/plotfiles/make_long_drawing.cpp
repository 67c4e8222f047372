// make_long_drawing OUT BYTES [--one-page]: writes the long generated drawing (long_drawing.h)
// of at least BYTES bytes to OUT (--one-page: all of it on one page). Exit 0, 1 when it cannot
// be written, 2 on a usage error.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "long_drawing.h"

int main(int argc, char** argv) {
  char* end = nullptr;
  const bool onePage = argc == 4 && std::string(argv[3]) == "--one-page";
  const unsigned long long bytes = argc == 3 || onePage ? std::strtoull(argv[2], &end, 10) : 0;
  if (!(argc == 3 || onePage) || end == argv[2] || *end != 0) {
    std::fputs("usage: make_long_drawing OUT BYTES [--one-page]\n", stderr);
    return 2;
  }
  if (!plotfile_test::writeLongDrawing(argv[1], bytes, 1, onePage ? 0 : 1 << 20)) {
    std::fprintf(stderr, "make_long_drawing: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
