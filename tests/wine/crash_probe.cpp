// crash_probe: a program that fails in the way its argument names, for the tests of how a
// crash ends under Wine. It catches nothing.
//
//   crash_probe write-null | trap | stack-overflow | exit N
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

volatile int gDeeper = 1;

// Deeper until the stack runs out (the volatile flag keeps the compiler from seeing that).
int recurse(int depth) {
  volatile char block[4096];
  block[0] = static_cast<char>(depth);
  if (gDeeper != 0) return recurse(depth + 1) + block[0];
  return block[0];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: crash_probe write-null | trap | stack-overflow | exit N\n", stderr);
    return 2;
  }
  std::printf("crash_probe: %s\n", argv[1]);
  std::fflush(stdout);
  const char* how = argv[1];
  if (std::strcmp(how, "write-null") == 0) {
    *static_cast<volatile int*>(nullptr) = 1;
  } else if (std::strcmp(how, "trap") == 0) {
    __builtin_trap();
  } else if (std::strcmp(how, "stack-overflow") == 0) {
    std::printf("%d\n", recurse(0));
  } else if (std::strcmp(how, "exit") == 0 && argc == 3) {
    return std::atoi(argv[2]);
  }
  return 2;
}
