#include "dxf_source.h"

#include "drawing_units.h"

namespace dxf {

std::string DrawingSource::drawnText() const {
  const DrawingTables& t = reader_.tables();
  std::string text = "DXF";
  if (!t.version.empty()) text += " " + t.version.substr(0, 16);
  if (reader_.binary()) text += " (binary)";
  const char* unit = unitName(t.insunits);
  text += std::string(", units ") +
          (*unit != '\0' ? unit : (t.measurement == 0 ? "in (unitless)" : "mm (unitless)"));
  text += ": ";
  const PaintCounts& c = reader_.counts();
  if (c.drawn.empty()) {
    text += "nothing drawn";
  } else {
    bool first = true;
    for (const auto& [type, n] : c.drawn) {
      text += (first ? "" : ", ") + std::to_string(n) + " " + type;
      first = false;
    }
  }
  const std::uint64_t paths = reader_.output().paths();
  const std::uint64_t dots = reader_.output().dots();
  text += " (" + std::to_string(paths) + (paths == 1 ? " path" : " paths");
  if (dots > 0) text += ", " + std::to_string(dots) + (dots == 1 ? " dot" : " dots");
  text += ")";
  return text;
}

std::vector<std::string> DrawingSource::notes() const {
  std::vector<std::string> notes;
  const PaintCounts& c = reader_.counts();
  if (!c.skipped.empty()) {
    std::string s = "skipped:";
    bool first = true;
    for (const auto& [type, n] : c.skipped) {
      s += (first ? " " : ", ") + type.substr(0, 32) + " x" + std::to_string(n);
      first = false;
    }
    notes.push_back(s);
  }
  if (c.hidden > 0) {
    notes.push_back("not drawn: " + std::to_string(c.hidden) +
                    " on layers off, frozen or not plotted");
  }
  if (c.paperSpace > 0) {
    notes.push_back("not drawn: " + std::to_string(c.paperSpace) + " in paper space");
  }
  if (c.missingGlyphs > 0) {
    notes.push_back(std::to_string(c.missingGlyphs) +
                    " characters without a glyph (drawn as boxes)");
  }
  return notes;
}

}  // namespace dxf
