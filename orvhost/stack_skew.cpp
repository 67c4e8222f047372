/*
 * Holds the one skew value that callModule reads; setting anything but 0, 4, 8 or 12 restores
 * compiler-aligned calls.
 */
#include "stack_skew.h"

namespace orvhost {
namespace {

std::int32_t gStackSkew = kCompilerAlignedCalls;

}  // namespace

bool isStackSkew(std::int32_t bytes) {
  return bytes == 0 || bytes == 4 || bytes == 8 || bytes == 12;
}

void setStackSkew(std::int32_t bytes) {
  gStackSkew = isStackSkew(bytes) ? bytes : kCompilerAlignedCalls;
}

std::int32_t stackSkew() {
  return gStackSkew;
}

}  // namespace orvhost
