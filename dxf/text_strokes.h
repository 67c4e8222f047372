// Text of DXF entities as strokes of the Hershey Roman simplex font (the font of the HP-GL
// labels): decoding of the file's text (UTF-8 from R2007, the code page before; \U+XXXX;
// %%d %%p %%c %%%), MTEXT's inline codes, and the layout of one line. Pure.
//
// Accented Latin letters are drawn as their base letter with the accent above; a character
// without a glyph is drawn as a small box and counted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "transform.h"

namespace dxf {

// The code points of a TEXT's or ATTRIB's string (or an MTEXT line with its codes removed):
// UTF-8 when `codePage` is 0 (R2007 and later), else bytes of that code page (code_page.h).
std::u32string decodeText(std::string_view raw, int codePage, bool percentCodes);

// MTEXT: its text (groups 3 then 1, joined) decoded, its formatting codes removed, split at
// \P and line feeds into lines.
std::vector<std::u32string> mtextLines(std::string_view raw, int codePage);

// Strokes of text: a list of point runs whose storage is kept when it is cleared, so that the
// glyphs of one text after another are drawn without allocating.
class StrokeList {
 public:
  void clear() { size_ = 0; }
  std::size_t size() const { return size_; }
  std::vector<Point3>& operator[](std::size_t i) { return runs_[i]; }
  const std::vector<Point3>* begin() const { return runs_.data(); }
  const std::vector<Point3>* end() const { return runs_.data() + size_; }
  // A new empty run at the end.
  std::vector<Point3>& add() {
    if (size_ == runs_.size()) runs_.emplace_back();
    std::vector<Point3>& run = runs_[size_++];
    run.clear();
    return run;
  }

 private:
  std::vector<std::vector<Point3>> runs_;
  std::size_t size_ = 0;
};

// The strokes of one line of text in its own frame: the start of the baseline at (0, 0), x
// along it, cap height `height`, each character's advance times `widthFactor`, slanted by
// `oblique` (the tangent), appended to `strokes`. `advance` receives the line's width. Returns
// the characters drawn as a box.
int lineStrokes(const std::u32string& text, double height, double widthFactor, double oblique,
                StrokeList& strokes, double& advance);

// The width of the line as lineStrokes would draw it.
double lineWidth(const std::u32string& text, double height, double widthFactor);

}  // namespace dxf
