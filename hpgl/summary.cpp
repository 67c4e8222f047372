/*
 * Turns a read's skip counts into one line, listing known and unknown mnemonics apart and leaving
 * out empty parts.
 */
#include "summary.h"

namespace hpgl {

std::string Summary::skippedLine() const {
  std::string known;
  std::string unknown;
  for (const SkippedCommand& s : skipped) {
    std::string& list = s.known ? known : unknown;
    if (!list.empty()) list += ", ";
    list += s.mnemonic + " x" + std::to_string(s.count);
  }
  std::string line;
  auto add = [&line](const std::string& part) {
    if (part.empty()) return;
    // The separator needs something before it, so a lone part stands bare.
    line += line.empty() ? part : "; " + part;
  };
  if (!known.empty()) add("skipped: " + known);
  if (!unknown.empty()) add("not commands: " + unknown);
  if (strayBytes > 0) add(std::to_string(strayBytes) + " stray bytes");
  return line;
}

}  // namespace hpgl
