#include "text_strokes.h"

#include <cmath>

#include "code_page.h"
#include "greek_font.h"
#include "label_font.h"

namespace dxf {

unsigned char greekGlyphCode(char32_t c) {
  if (c == 0xB5) c = 0x3BC;    // micro: mu
  if (c == 0x2126) c = 0x3A9;  // ohm: Omega
  if (c == 0x3C2) c = 0x3C3;   // final sigma: sigma
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) {
    const unsigned index = static_cast<unsigned>(c - 0x391) - (c > 0x3A2 ? 1u : 0u);
    return static_cast<unsigned char>('A' + index);
  }
  if (c >= 0x3B1 && c <= 0x3C9) {
    const unsigned index = static_cast<unsigned>(c - 0x3B1) - (c > 0x3C2 ? 1u : 0u);
    return static_cast<unsigned char>('a' + index);
  }
  return 0;
}

namespace {

// Hershey units from the baseline (y 9) to the cap height (y -12).
constexpr double kCapUnits = 21.0;

void appendUtf8(std::string_view s, std::size_t& i, std::u32string& out) {
  const auto c = static_cast<unsigned char>(s[i]);
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  char32_t cp = extra == 3 ? c & 7 : extra == 2 ? c & 15 : extra == 1 ? c & 31 : c;
  if (c >= 0x80 && extra == 0) {
    out.push_back(0xFFFD);
    ++i;
    return;
  }
  std::size_t j = i + 1;
  for (; extra > 0 && j < s.size(); --extra, ++j) {
    const auto d = static_cast<unsigned char>(s[j]);
    if ((d & 0xC0) != 0x80) break;
    cp = (cp << 6) | (d & 0x3F);
  }
  out.push_back(extra == 0 ? cp : 0xFFFD);
  i = j;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An accented Latin-1 letter: its base letter and the accent drawn above it.
struct Accented {
  char base;
  char accent;  // a glyph of the font: ` ' ^ ~ " o , (cedilla below)
};

bool accentOf(char32_t c, Accented& a) {
  static constexpr const char* kBase =
      "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
  static constexpr const char* kAccent =
      "`'^~\"o ,`'^\"`'^\" ~`'^~\"  `'^\"'  `'^~\"o ,`'^\"`'^\" ~`'^~\"  `'^\"' \"";
  if (c < 0xC0 || c > 0xFF) return false;
  const std::size_t i = c - 0xC0;
  a.base = kBase[i];
  a.accent = kAccent[i];
  return a.base != 'x' && a.base != '/' && a.base != 'T' && a.base != 't' && a.base != 's';
}

void addRun(StrokeList& strokes, std::initializer_list<Point3> points) {
  std::vector<Point3>& run = strokes.add();
  run.insert(run.end(), points);
}

void box(double x, double size, StrokeList& strokes) {
  addRun(strokes,
         {{x, 0, 0}, {x + size * 0.7, 0, 0}, {x + size * 0.7, size, 0}, {x, size, 0}, {x, 0, 0}});
}

// Draws one glyph of the font with its left edge at x; returns its advance in Hershey units,
// or -1 when the font has none.
int glyph(unsigned char code, double x, double scale, double dy, double shrink, double oblique,
          StrokeList& strokes, const drawing::LabelFont& font = drawing::kRomanSimplexFont) {
  const drawing::LabelGlyph* g = drawing::findGlyph(font, code);
  if (g == nullptr || g->count > drawing::kLabelFontMaxGlyphPoints) return -1;
  const drawing::LabelFontPoint* pts = font.points + g->first;
  const double left = g->left;
  bool open = false;  // the last run of `strokes` is this glyph's stroke being drawn
  for (std::uint16_t i = 0; i < g->count; ++i) {
    if (pts[i].x == drawing::kLabelFontPenUp) {
      open = false;
      continue;
    }
    const double hx = (pts[i].x - left) * shrink;
    const double hy = (9.0 - pts[i].y) * shrink + dy;
    std::vector<Point3>& stroke = open ? strokes[strokes.size() - 1] : strokes.add();
    open = true;
    stroke.push_back({x + (hx + hy * oblique) * scale, hy * scale, 0});
  }
  return g->right - g->left;
}

int advanceOf(char32_t c) {
  Accented a{};
  if (const unsigned char greek = greekGlyphCode(c)) {
    const drawing::LabelGlyph* g = drawing::findGlyph(drawing::kGreekSimplexFont, greek);
    if (g != nullptr) return g->right - g->left;
  }
  if (c < 128) {
    const drawing::LabelGlyph* g =
        drawing::findGlyph(drawing::kRomanSimplexFont, static_cast<unsigned char>(c));
    if (g != nullptr) return g->right - g->left;
  } else if (accentOf(c, a)) {
    return advanceOf(static_cast<char32_t>(a.base));
  }
  return 16;
}

}  // namespace

std::u32string decodeText(std::string_view s, int codePage, bool percentCodes) {
  const bool utf8 = codePage == 0;
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    if (percentCodes && s[i] == '%' && i + 2 < s.size() && s[i + 1] == '%') {
      const char k = static_cast<char>(s[i + 2] | 0x20);
      if (k == 'd')
        out.push_back(0xB0);
      else if (k == 'p')
        out.push_back(0xB1);
      else if (k == 'c')
        out.push_back(0x2300);
      else if (s[i + 2] == '%')
        out.push_back('%');
      // %%u %%o (underline, overline) draw nothing of their own.
      if (k == 'd' || k == 'p' || k == 'c' || s[i + 2] == '%' || k == 'u' || k == 'o') {
        i += 3;
        continue;
      }
    }
    if (s[i] == '\\' && i + 6 < s.size() + 0 && (s[i + 1] == 'U' || s[i + 1] == 'u') &&
        s[i + 2] == '+') {
      char32_t cp = 0;
      bool ok = i + 7 <= s.size();
      for (std::size_t k = 0; ok && k < 4; ++k) {
        const int h = hexValue(s[i + 3 + k]);
        ok = h >= 0;
        cp = cp * 16 + static_cast<char32_t>(h < 0 ? 0 : h);
      }
      if (ok) {
        out.push_back(cp);
        i += 7;
        continue;
      }
    }
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80 || !utf8) {
      out.push_back(utf8 ? c : fromCodePage(c, codePage));  // before R2007: the code page
      ++i;
    } else {
      appendUtf8(s, i, out);
    }
  }
  return out;
}

std::vector<std::u32string> mtextLines(std::string_view raw, int codePage) {
  // First the codes, on the raw text (they are ASCII), then the characters.
  std::string plain;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '{' || c == '}') continue;
    if (c == '\n') {
      lines.push_back(std::move(plain));
      plain.clear();
      continue;
    }
    if (c != '\\' || i + 1 >= raw.size()) {
      plain.push_back(c);
      continue;
    }
    const char k = raw[i + 1];
    switch (k) {
      case 'P':
        lines.push_back(std::move(plain));
        plain.clear();
        ++i;
        break;
      case '~':
        plain.push_back(' ');
        ++i;
        break;
      case '\\':
      case '{':
      case '}':
        plain.push_back(k);
        ++i;
        break;
      case 'L':
      case 'l':
      case 'O':
      case 'o':
      case 'K':
      case 'k':
      case 'N':
        ++i;
        break;
      case 'U':
      case 'u':
        plain.push_back(c);  // \U+XXXX, decoded below
        break;
      case 'S': {
        // Stacked text a^b, a/b, a#b: drawn as a/b on the line.
        std::size_t end = raw.find(';', i + 2);
        if (end == std::string_view::npos) end = raw.size();
        for (std::size_t j = i + 2; j < end; ++j) {
          const char s = raw[j];
          plain.push_back(s == '^' || s == '#' ? '/' : s);
        }
        i = end;
        break;
      }
      default: {
        // \f..; \H..; \C..; \A..; \W..; \Q..; \T..; \p..; and others: to their semicolon.
        if (std::string("fFHhCcAaWwQqTtpc").find(k) != std::string::npos) {
          std::size_t end = raw.find(';', i + 2);
          i = end == std::string_view::npos ? raw.size() : end;
        } else {
          plain.push_back(k);
          ++i;
        }
        break;
      }
    }
  }
  lines.push_back(std::move(plain));
  std::vector<std::u32string> out;
  for (const std::string& l : lines) out.push_back(decodeText(l, codePage, true));
  return out;
}

namespace {
// Typographic quotes and dashes drawn as the ASCII characters they look like.
char32_t lookAlike(char32_t c) {
  switch (c) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x2039:
    case 0x203A:
      return '\'';
    case 0x201C:
    case 0x201D:
    case 0x201E:
      return '"';
    case 0x2013:
    case 0x2014:
    case 0x2212:
      return '-';
    case 0xA0:
      return ' ';
    default:
      return c;
  }
}
}  // namespace

double lineWidth(const std::u32string& text, double height, double widthFactor) {
  double units = 0.0;
  for (char32_t c : text) units += advanceOf(lookAlike(c));
  return units * height / kCapUnits * widthFactor;
}

int lineStrokes(const std::u32string& text, double height, double widthFactor, double oblique,
                StrokeList& strokes, double& advance) {
  const double scale = height / kCapUnits;
  int boxes = 0;
  double x = 0.0;  // in text units
  for (char32_t original : text) {
    const char32_t c = lookAlike(original);
    const std::size_t first = strokes.size();
    int w = -1;
    Accented a{};
    if (c == 0xB0 || c == 0xB1 || c == 0x2300) {
      // Degree: a small raised o; plus-minus; diameter: an o with a slash.
      if (c == 0xB0) {
        w = glyph('o', x, scale, 12.0, 0.5, oblique, strokes);
      } else if (c == 0xB1) {
        w = glyph('+', x, scale, 2.0, 1.0, oblique, strokes);
        addRun(strokes, {{x + 4 * scale, 0, 0}, {x + 22 * scale, 0, 0}});
      } else {
        w = glyph('O', x, scale, 0.0, 1.0, oblique, strokes);
        addRun(strokes, {{x, -1 * scale, 0}, {x + 22 * scale, 22 * scale, 0}});
      }
    } else if (const unsigned char greek = greekGlyphCode(c)) {
      w = glyph(greek, x, scale, 0.0, 1.0, oblique, strokes, drawing::kGreekSimplexFont);
    } else if (c < 128) {
      w = glyph(static_cast<unsigned char>(c), x, scale, 0.0, 1.0, oblique, strokes);
    } else if (accentOf(c, a)) {
      w = glyph(static_cast<unsigned char>(a.base), x, scale, 0.0, 1.0, oblique, strokes);
      if (w >= 0 && a.accent != ' ') {
        const bool capital = a.base >= 'A' && a.base <= 'Z';
        // In the accent's own units (it is drawn at 0.6 of the size).
        const double dy = (a.accent == ',' ? -4.0 : capital ? 12.0 : 5.0) / 0.6;
        const double aw = advanceOf(static_cast<char32_t>(a.accent)) * 0.6;
        glyph(static_cast<unsigned char>(a.accent), x + (w - aw) / 2.0 * scale, scale * 0.6, dy,
              1.0, oblique, strokes);
      }
    }
    if (w < 0) {
      w = 16;
      if (c != ' ') {
        box(x + 2 * scale, height * 0.7, strokes);
        ++boxes;
      }
    }
    // The advance widens with the width factor; the glyph is stretched to match.
    for (std::size_t i = first; i < strokes.size(); ++i) {
      for (Point3& p : strokes[i]) p.x = x + (p.x - x) * widthFactor;
    }
    x += w * scale * widthFactor;
  }
  advance = x;
  return boxes;
}

}  // namespace dxf
