/*
 * Copies text to a new string and replaces the bytes a terminal should not receive with \xNN.
 * ASCII is decided byte by byte; from 0x80 up, sequenceLength decides whether a whole sequence
 * passes or one byte is escaped.
 */
#include "display_text.h"

#include <cstdint>

namespace orvhost {
namespace {

void appendEscaped(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

// The length of the well-formed UTF-8 sequence at `text[i]` (2 to 4), or 0.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = at(i);
  std::size_t length = 0;
  std::uint32_t low = 0;  // the smallest code point of that length: no overlong forms
  std::uint32_t code = 0;
  // C0 and C1 could start only overlong forms and F5 upward only codes above U+10FFFF, so no
  // branch takes them.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    low = 0x80;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = 0x800;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = 0x10000;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((at(i + k) & 0xC0) != 0x80) return 0;
    // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (at(i + k) & 0x3Fu);
  }
  if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code >= 0x80 && code <= 0x9F) return 0;  // C1 controls
  return length;
}

}  // namespace

std::string escapeForDisplay(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F) {
        appendEscaped(out, byte);
      } else {
        out += static_cast<char>(byte);
      }
      ++i;
      continue;
    }
    const std::size_t length = sequenceLength(text, i);
    // Only one byte is consumed, so reading resumes at the next one: U+0085, stored as C2 85,
    // becomes \xc2\x85.
    if (length == 0) {
      appendEscaped(out, byte);
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace orvhost
