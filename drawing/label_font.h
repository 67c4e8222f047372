// The stroke font that labels are drawn with: tables made at build time from the Hershey fonts
// of the hershey-fonts-data package by label_font_generate.cmake. Read-only data, no state;
// any thread may read them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace drawing {

// One vertex in Hershey units: x grows to the right from the glyph's centre line, y grows
// downward. In the Roman fonts capitals stand on y = 9 and reach up to y = -12, and an H is
// 14 units wide (x = -7 to 7).
struct LabelFontPoint {
  std::int8_t x;
  std::int8_t y;
};

// A vertex whose x is this lifts the pen: the stroke before it ends there.
inline constexpr std::int8_t kLabelFontPenUp = INT8_MIN;

struct LabelGlyph {
  std::int8_t left;     // where the glyph's own advance starts and ends (Hershey x); labels
  std::int8_t right;    // are drawn at a fixed pitch and do not use them
  std::uint16_t first;  // index of the glyph's first vertex in LabelFont::points
  std::uint16_t count;  // vertices, pen-up marks included; 0 for a blank glyph
};

struct LabelFont {
  const char* name;              // the .jhf file it was made from
  std::uint8_t firstCode;        // the character code of glyphs[0]
  std::uint16_t glyphCount;      // glyphs for codes firstCode to firstCode + glyphCount - 1
  std::uint16_t maxGlyphPoints;  // the largest count of any glyph
  const LabelGlyph* glyphs;
  const LabelFontPoint* points;
};

// Labels draw no glyph with more vertices than this (a larger one would be drawn as the box of
// a byte without a glyph), so that a label's points are bounded by its length.
inline constexpr std::size_t kLabelFontMaxGlyphPoints = 64;

// Roman simplex (rowmans.jhf): the character codes 32 to 127.
extern const LabelFont kRomanSimplexFont;

// The glyph of `code` in `font`, or nullptr when the font has none for it.
inline const LabelGlyph* findGlyph(const LabelFont& font, unsigned char code) {
  if (code < font.firstCode || code - font.firstCode >= font.glyphCount) return nullptr;
  return &font.glyphs[code - font.firstCode];
}

}  // namespace drawing
