// The Greek letters of DXF text: the Hershey Greek simplex font (greeks.jhf), a table made at
// build time like the Roman one of label_font.h. Read-only data.
#pragma once

#include "label_font.h"

namespace drawing {

// Greek simplex: codes 32 to 127, the capitals Alpha to Omega at 'A' to 'X' and the small
// letters at 'a' to 'x', in the order of the Greek alphabet.
extern const LabelFont kGreekSimplexFont;

}  // namespace drawing

namespace dxf {

// The code of `c`'s glyph in kGreekSimplexFont, or 0 when `c` is no Greek letter (U+0391 to
// U+03A9, U+03B1 to U+03C9 with the final sigma as sigma, the micro sign as mu, the ohm sign as
// Omega).
unsigned char greekGlyphCode(char32_t c);

}  // namespace dxf
