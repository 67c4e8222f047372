/*
 * Builds the end-of-session heap messages by splitting two texts from the host into lines,
 * problems first and live blocks after, with a suffix added to the latter.
 */
#include "heap_check.h"

#include "orvanta_control.h"

namespace orvhost {
namespace {

void addLines(const char* text, const char* suffix, std::vector<std::string>& lines) {
  std::string line;
  for (const char* p = text; *p != 0; ++p) {
    if (*p != '\n') {
      line += *p;
      continue;
    }
    // Only a newline completes a message.
    lines.push_back(line + suffix);
    line.clear();
  }
}

}  // namespace

std::vector<std::string> heapFailures() {
  std::vector<std::string> failures;
  orvHost_setCallSite("the unloading of the module");
  addLines(orvHost_checkHeap(), "", failures);
  addLines(orvHost_liveBlockList(), " is still live after the module was unloaded", failures);
  return failures;
}

}  // namespace orvhost
