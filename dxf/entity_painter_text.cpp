// TEXT, ATTRIB, ATTDEF and MTEXT.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "entity_painter.h"
#include "text_strokes.h"

namespace dxf {

using namespace std::literals;

namespace {
constexpr double kDegree = 3.14159265358979323846 / 180.0;
// Cap heights beyond this (drawing units) are damage.
constexpr double kMaxHeight = 1e9;
// A text longer than this is cut (characters).
constexpr std::size_t kMaxTextCharacters = 16384;
}  // namespace

void EntityPainter::text(const Record& r, const PaintContext& c) {
  dashes_ = {};  // text is drawn solid
  const TextStyle* style = tables_.style(r.text(7));
  const double styleHeight = style != nullptr ? style->height : 0.0;
  double height = r.real(40, styleHeight > 0 ? styleHeight : 2.5);
  double widthFactor = r.real(41, style != nullptr ? style->widthFactor : 1.0);
  const double oblique = r.real(51, style != nullptr ? style->obliqueDegrees : 0.0);
  double rotation = r.real(50, 0.0) * kDegree;
  const std::int64_t mirror = r.integer(71, 0);
  const std::int64_t h = r.integer(72, 0);
  const std::int64_t v = r.type == "TEXT"sv ? r.integer(73, 0) : r.integer(74, 0);
  Point3 at = r.point(10);
  const Point3 second = r.point(11, at);
  if (!std::isfinite(height) || !(std::fabs(height) <= kMaxHeight) || !std::isfinite(widthFactor) ||
      !std::isfinite(rotation) || !std::isfinite(oblique) || !(std::fabs(widthFactor) < 1e6)) {
    bad_ = true;
    return;
  }
  std::u32string s = decodeText(r.text(1), tables_.textCodePage(), true);
  if (s.size() > kMaxTextCharacters) s.resize(kMaxTextCharacters);
  if (s.empty() || height == 0.0) return;
  if (widthFactor == 0.0) widthFactor = 1.0;
  double width = lineWidth(s, height, widthFactor);
  double dx = 0.0;
  double dy = 0.0;
  if (h != 0 || v != 0) at = second;
  if (h == 3 || h == 5) {
    // Aligned and fit: the text runs from the first point to the second.
    const Point3 first = r.point(10);
    const double run = std::hypot(second.x - first.x, second.y - first.y);
    if (run > 0.0 && width > 0.0) {
      rotation = std::atan2(second.y - first.y, second.x - first.x);
      if (h == 3)
        height *= run / width;
      else
        widthFactor *= run / width;
      width = run;
    }
    at = first;
  } else if (h == 1 || h == 4) {
    dx = -width / 2;
  } else if (h == 2) {
    dx = -width;
  }
  if (h == 4 && v == 0) dy = -height / 2;
  if (v == 1) dy = height * 7.0 / 21.0;
  if (v == 2) dy = -height / 2;
  if (v == 3) dy = -height;
  StrokeList& strokes = textStrokes_;
  strokes.clear();
  double advance = 0.0;
  counts_.missingGlyphs += static_cast<std::uint64_t>(
      lineStrokes(s, height, widthFactor, std::tan(std::clamp(oblique, -85.0, 85.0) * kDegree),
                  strokes, advance));
  const Affine place =
      compose(compose(c.toPlotter, ocsToWorld(r.point(210, {0, 0, 1}))),
              compose(compose(translation(at), rotationZ(rotation)),
                      compose(scaling((mirror & 2) ? -1.0 : 1.0, (mirror & 4) ? -1.0 : 1.0, 1.0),
                              translation({dx, dy, 0}))));
  drawStrokes(strokes, place);
}

void EntityPainter::drawStrokes(const StrokeList& strokes, const Affine& m) {
  if (options_.measuring && strokes.size() > 0) {
    // The box of the points: the whole text need not be drawn when it is inside the extent.
    Point3 lo{INFINITY, INFINITY, 0};
    Point3 hi{-INFINITY, -INFINITY, 0};
    for (const std::vector<Point3>& stroke : strokes) {
      for (const Point3& p : stroke) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      }
    }
    if (insideMeasured(lo, hi, m)) return;
  }
  for (const std::vector<Point3>& stroke : strokes) path(stroke, m);
}

void EntityPainter::mtext(const Record& r, const PaintContext& c) {
  dashes_ = {};
  std::string raw;
  for (const Group& g : r.groups) {
    if (g.code == 3 && raw.size() < 4 * kMaxTextCharacters) raw += g.text;
  }
  raw += r.text(1);
  const TextStyle* style = tables_.style(r.text(7));
  const double height = r.real(40, style != nullptr && style->height > 0 ? style->height : 2.5);
  const double widthFactor = style != nullptr ? style->widthFactor : 1.0;
  const std::int64_t attach = std::clamp<std::int64_t>(r.integer(71, 1), 1, 9);
  const double spacing = r.real(44, 1.0);
  const Point3 at = r.point(10);
  Point3 n = r.point(210, {0, 0, 1});
  const double nl = length(n);
  n = nl > 0 && std::isfinite(nl) ? n * (1.0 / nl) : Point3{0, 0, 1};
  Point3 xdir;
  if (r.has(11)) {
    xdir = r.point(11);
  } else {
    // Without a direction: the rotation in the OCS's xy plane.
    const Affine ocs = ocsToWorld(n);
    const double a = r.real(50, 0.0) * kDegree;
    xdir = ocs.turn({std::cos(a), std::sin(a), 0});
  }
  const double xl = length(xdir);
  if (!std::isfinite(height) || !(std::fabs(height) <= kMaxHeight) || !(xl > 0.0) ||
      !std::isfinite(xl) || !std::isfinite(spacing)) {
    bad_ = true;
    return;
  }
  xdir = xdir * (1.0 / xl);
  const Point3 ydir = cross(n, xdir);
  Affine basis;
  basis.m[0][0] = xdir.x, basis.m[1][0] = xdir.y, basis.m[2][0] = xdir.z;
  basis.m[0][1] = ydir.x, basis.m[1][1] = ydir.y, basis.m[2][1] = ydir.z;
  basis.m[0][2] = n.x, basis.m[1][2] = n.y, basis.m[2][2] = n.z;
  basis.m[0][3] = at.x, basis.m[1][3] = at.y, basis.m[2][3] = at.z;
  const Affine place = compose(c.toPlotter, basis);

  std::vector<std::u32string> lines = mtextLines(raw, tables_.textCodePage());
  // Words wrapped at the reference width, when there is one.
  const double wrap = r.real(41, 0.0);
  if (wrap > 0.0 && std::isfinite(wrap)) {
    std::vector<std::u32string> wrapped;
    for (const std::u32string& line : lines) {
      std::u32string current;
      std::size_t i = 0;
      while (i <= line.size()) {
        std::size_t j = line.find(U' ', i);
        if (j == std::u32string::npos) j = line.size();
        std::u32string word = line.substr(i, j - i);
        std::u32string trial = current.empty() ? word : current + U' ' + word;
        if (!current.empty() && lineWidth(trial, height, widthFactor) > wrap * 1.001) {
          wrapped.push_back(current);
          current = word;
        } else {
          current = trial;
        }
        i = j + 1;
      }
      wrapped.push_back(current);
    }
    lines = std::move(wrapped);
  }
  const double pitch = height * 5.0 / 3.0 * (spacing > 0 ? spacing : 1.0);
  const double total = height + pitch * static_cast<double>(lines.size() - 1);
  const int row = static_cast<int>((attach - 1) / 3);  // 0 top, 1 middle, 2 bottom
  const int column = static_cast<int>((attach - 1) % 3);
  const double top = row == 0 ? 0.0 : row == 1 ? total / 2 : total;
  std::size_t drawnCharacters = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (drawnCharacters > kMaxTextCharacters) break;
    drawnCharacters += lines[i].size();
    const double w = lineWidth(lines[i], height, widthFactor);
    const double dx = column == 0 ? 0.0 : column == 1 ? -w / 2 : -w;
    const double baseline = top - height - pitch * static_cast<double>(i);
    StrokeList& strokes = textStrokes_;
    strokes.clear();
    double advance = 0.0;
    counts_.missingGlyphs += static_cast<std::uint64_t>(
        lineStrokes(lines[i], height, widthFactor, 0.0, strokes, advance));
    const Affine linePlace = compose(place, translation({dx, baseline, 0}));
    drawStrokes(strokes, linePlace);
  }
}

void EntityPainter::mleader(const Record& r, const PaintContext& c) {
  // The context data: "300 CONTEXT_DATA{" ... "301 }", each leader "302 LEADER{" ... "303 }"
  // with its connection point (10), dogleg direction (11) and length (40), and its lines
  // "304 LEADER_LINE{" ... "305 }" of vertices (10); the text (304) at 12, of height 41.
  bool inContext = false;
  bool inLeader = false;
  bool inLine = false;
  Point3 connection;
  Point3 dogleg;
  double doglegLength = 0.0;
  std::vector<Point3> line;
  std::vector<std::vector<Point3>> lines;
  Record text;
  text.type = "MTEXT";
  text.at = r.at;
  auto add = [&](int code, double v) {
    Group g;
    g.code = code;
    g.binaryNumber = true;
    g.number = v;
    text.groups.push_back(g);
  };
  std::string content;
  Point3 textAt;
  double textHeight = 0.0;
  double arrowSize = 0.0;
  auto pointAt = [&](std::size_t& i) {
    Point3 p{realOf(r.groups[i]), 0, 0};
    if (i + 1 < r.groups.size() && r.groups[i + 1].code == r.groups[i].code + 10) {
      p.y = realOf(r.groups[++i]);
      if (i + 1 < r.groups.size() && r.groups[i + 1].code == r.groups[i - 1].code + 20) {
        p.z = realOf(r.groups[++i]);
      }
    }
    return p;
  };
  for (std::size_t i = 0; i < r.groups.size(); ++i) {
    const Group& g = r.groups[i];
    const std::string_view v = g.text;
    if (g.code == 300 && v.rfind("CONTEXT_DATA{", 0) == 0) inContext = true;
    if (!inContext) continue;
    if (g.code == 301) break;
    if (g.code == 302 && v.rfind("LEADER{", 0) == 0) {
      inLeader = true;
      doglegLength = 0.0;
      continue;
    }
    if (g.code == 303) {
      inLeader = false;
      continue;
    }
    if (g.code == 304 && v.rfind("LEADER_LINE{", 0) == 0) {
      inLine = true;
      line.clear();
      continue;
    }
    if (g.code == 305) {
      inLine = false;
      if (!line.empty()) {
        line.push_back(connection);
        if (doglegLength != 0.0) line.push_back(connection + dogleg * doglegLength);
        if (lines.size() < 1024) lines.push_back(line);
      }
      continue;
    }
    if (inLine) {
      if (g.code == 10 && line.size() < kMaxVertices) line.push_back(pointAt(i));
      continue;
    }
    if (inLeader) {
      if (g.code == 10)
        connection = pointAt(i);
      else if (g.code == 11)
        dogleg = pointAt(i);
      else if (g.code == 40)
        doglegLength = realOf(g);
      continue;
    }
    if (g.code == 304)
      content = g.text;
    else if (g.code == 12)
      textAt = pointAt(i);
    else if (g.code == 41)
      textHeight = realOf(g);
    else if (g.code == 140)
      arrowSize = realOf(g);
  }
  for (const auto& l : lines) {
    for (const Point3& p : l) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1e12 ||
          std::fabs(p.y) > 1e12) {
        bad_ = true;
        return;
      }
    }
    path(l, c.toPlotter);
    // The closed filled arrowhead at the line's first point, pointing along its first segment:
    // as long as the arrow size, a third of that wide.
    if (l.size() >= 2 && arrowSize > 0.0 && std::isfinite(arrowSize) && arrowSize < 1e12) {
      const Point3 tip = l[0];
      Point3 d = l[1] - l[0];
      const double len = std::hypot(d.x, d.y);
      if (len > 0.0) {
        d = d * (1.0 / len);
        const Point3 n{-d.y, d.x, 0};
        const Point3 back = tip + d * arrowSize;
        fill({{tip, back + n * (arrowSize / 6), back - n * (arrowSize / 6)}}, c.toPlotter, 0.0,
             true);
      }
    }
  }
  if (!content.empty() && textHeight > 0.0) {
    add(10, textAt.x);
    add(20, textAt.y);
    add(30, textAt.z);
    add(40, textHeight);
    Group g;
    g.code = 1;
    g.text = content;
    text.groups.push_back(g);
    mtext(text, c);
  }
}

}  // namespace dxf
