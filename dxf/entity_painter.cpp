#include "entity_painter.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "curves.h"
#include "polygon_fill.h"
#include "text_strokes.h"

namespace dxf {

using namespace std::literals;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
// Entity values beyond this (drawing units) are taken as damage, not drawing.
constexpr double kMaxValue = 1e12;

bool sane(double v) {
  return std::isfinite(v) && std::fabs(v) <= kMaxValue;
}
bool sane(Point3 p) {
  return sane(p.x) && sane(p.y) && sane(p.z);
}

double normalSweep(double sweep, double full) {
  sweep = std::fmod(sweep, full);
  if (sweep <= 1e-12) sweep += full;
  return sweep;
}

Point3 extrusionOf(const Record& r) {
  return r.point(210, {0, 0, 1});
}

class SpansToOutput : public drawing::SpanEmitter {
 public:
  explicit SpansToOutput(StrokeOutput& out) : out_(out) {}
  void span(drawing::Point2 from, drawing::Point2 to) override {
    const drawing::Point2 pts[2] = {from, to};
    out_.path(pts);
  }

 private:
  StrokeOutput& out_;
};

// The skipped kinds: drawn by no plot of a wire drawing (solids, images, frames).
bool neverDrawn(const std::string& type) {
  static constexpr std::string_view kTypes[] = {"3DSOLID",
                                                "BODY",
                                                "REGION",
                                                "SURFACE",
                                                "PLANESURFACE",
                                                "EXTRUDEDSURFACE",
                                                "LOFTEDSURFACE",
                                                "REVOLVEDSURFACE",
                                                "SWEPTSURFACE",
                                                "IMAGE",
                                                "OLEFRAME",
                                                "OLE2FRAME",
                                                "PDFUNDERLAY",
                                                "DWFUNDERLAY",
                                                "DGNUNDERLAY",
                                                "LIGHT",
                                                "SUN",
                                                "MESH",
                                                "XLINE",
                                                "RAY",
                                                "SHAPE",
                                                "TOLERANCE",
                                                "ARCALIGNEDTEXT",
                                                "ACAD_PROXY_ENTITY",
                                                "MLINE",
                                                "SECTION",
                                                "ACIDBLOCKREFERENCE"};
  for (const std::string_view t : kTypes) {
    if (type == t) return true;
  }
  return false;
}

}  // namespace

EntityPainter::EntityPainter(const DrawingTables& tables, StrokeOutput& out,
                             const PaintOptions& options, PaintCounts& counts, Warn warn)
    : tables_(tables), out_(out), options_(options), counts_(counts), warn_(std::move(warn)) {}

void EntityPainter::warn(const Record& r, const std::string& message) {
  warn_(r.at, r.type + ": " + message);
}

double EntityPainter::paperScale(const Affine& m) const {
  const double s = m.planeScale();
  return std::isfinite(s) ? s : 1.0;
}

void EntityPainter::path(const std::vector<Point3>& points, const Affine& m, bool closed) {
  flat_.clear();
  for (const Point3& p : points) flat_.push_back(m.flat(p));
  if (closed && !points.empty()) flat_.push_back(m.flat(points.front()));
  if (flat_.empty()) return;
  for (const drawing::Point2& p : flat_) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) ||
        std::fabs(p.x) > StrokeOutput::kMaxCoordinate ||
        std::fabs(p.y) > StrokeOutput::kMaxCoordinate) {
      bad_ = true;
      return;
    }
  }
  if (dashPath(
          flat_, dashes_, [&](std::span<const drawing::Point2> piece) { out_.path(piece); },
          [&](drawing::Point2 at) { out_.dot(at); })) {
    return;
  }
  if (!out_.path(flat_)) bad_ = true;
}

bool EntityPainter::insideMeasured(Point3 lo, Point3 hi, const Affine& m) const {
  if (!options_.measuring || !out_.tally().hasInk) return false;
  const drawing::Rect& b = out_.tally().inkBounds;
  // Well above the rounding of the points as they would be drawn.
  const double e = 1e-9 * std::max({std::fabs(b.xMin), std::fabs(b.xMax), std::fabs(b.yMin),
                                    std::fabs(b.yMax), 1.0});
  for (int i = 0; i < 8; ++i) {
    const drawing::Point2 q = m.flat(
        {(i & 1) != 0 ? hi.x : lo.x, (i & 2) != 0 ? hi.y : lo.y, (i & 4) != 0 ? hi.z : lo.z});
    if (!(q.x >= b.xMin + e && q.x <= b.xMax - e && q.y >= b.yMin + e && q.y <= b.yMax - e)) {
      return false;
    }
  }
  return true;
}

const Layer* EntityPainter::layerNamed(std::string_view name) const {
  if (lastLayer_ != nullptr && name == lastLayerName_) return lastLayer_;
  const Layer* found = tables_.layer(name);
  if (found != nullptr) {
    lastLayerName_.assign(name);
    lastLayer_ = found;
  }
  return found;
}

const LineType* EntityPainter::lineTypeNamed(std::string_view name) const {
  if (lastLineType_ != nullptr && name == lastLineTypeName_) return lastLineType_;
  const LineType* found = tables_.lineType(name);
  if (found != nullptr) {
    lastLineTypeName_.assign(name);
    lastLineType_ = found;
  }
  return found;
}

std::string EntityPainter::lineTypeOf(const Record& r, const PaintContext& c) const {
  std::string name = r.text(6);
  const std::string key = tableKey(name);
  if (key.empty() || key == "BYLAYER"sv) {
    std::string layer = r.text(8);
    if (layer.empty()) layer = "0";
    if (c.inBlock && layer == "0"sv) layer = c.layer;
    const Layer* l = layerNamed(layer);
    return l != nullptr ? l->linetype : std::string();
  }
  if (key == "BYBLOCK"sv) return c.byBlockLineType;
  return name;
}

void EntityPainter::setDashes(const Record& r, const PaintContext& c) {
  dashes_ = {};
  const LineType* t = lineTypeNamed(lineTypeOf(r, c));
  if (t == nullptr || t->elements.empty()) return;
  // The pattern's lengths are drawing units, scaled by $LTSCALE and the entity's own scale, and
  // by the inserts it is drawn in.
  const double scale = tables_.ltscale * r.real(48, 1.0) * paperScale(c.toPlotter);
  if (!std::isfinite(scale) || !(scale > 0.0)) return;
  for (double e : t->elements) {
    if (!std::isfinite(e)) return;
    dashes_.elements.push_back(e * scale);
    dashes_.total += std::fabs(e * scale);
  }
  if (!(dashes_.total > 0.0) || !std::isfinite(dashes_.total)) dashes_ = {};
}

void EntityPainter::fill(const std::vector<std::vector<Point3>>& loops, const Affine& m,
                         double width, bool outline) {
  std::vector<drawing::Point2> pts;
  std::vector<std::size_t> starts;
  for (const auto& loop : loops) {
    if (loop.size() < 2) continue;
    starts.push_back(pts.size());
    for (const Point3& p : loop) {
      const drawing::Point2 q = m.flat(p);
      if (!std::isfinite(q.x) || !std::isfinite(q.y) ||
          std::fabs(q.x) > StrokeOutput::kMaxCoordinate ||
          std::fabs(q.y) > StrokeOutput::kMaxCoordinate) {
        bad_ = true;
        return;
      }
      pts.push_back(q);
    }
  }
  if (pts.size() < 3 || options_.measuring) {
    for (const auto& loop : loops) path(loop, m, true);
    return;
  }
  drawing::HatchLines lines;
  lines.spacing = std::max(width, 4.0) / std::max(options_.placementScale, 1e-9);
  lines.spacing = std::max(lines.spacing, options_.tolerance);
  lines.angleDegrees = 0.0;
  lines.anchor = {0.0, pts[0].y + lines.spacing / 2};
  lines.alternate = true;
  SpansToOutput spans(out_);
  drawing::hatchPolygon(pts, starts, drawing::FillRule::EVEN_ODD, lines, spans);
  if (outline) {
    for (const auto& loop : loops) path(loop, m, true);
  }
}

EntityPainter::Style EntityPainter::styleOf(const Record& r, const PaintContext& c,
                                            Colour* colourOut, int* weightOut,
                                            std::string* layerOut) const {
  std::string layer = r.text(8);
  if (layer.empty()) layer = "0";
  if (c.inBlock && layer == "0"sv) layer = c.layer;
  static const Layer kNoLayer;
  const Layer* found = layerNamed(layer);
  const Layer& l = found != nullptr ? *found : kNoLayer;
  Style s;
  s.visible = !(l.off || l.frozen || l.noPlot) && r.integer(60, 0) != 1;
  Colour colour;
  const std::int64_t aci = r.integer(62, 256);
  if (r.has(420)) {
    colour = fromTrueColour(r.integer(420));
  } else if (aci == 0) {
    colour = c.byBlock;
  } else if (aci == 256 || aci < 0 || aci > 256) {
    colour = l.colour;
  } else {
    colour = fromAci(static_cast<int>(aci));
  }
  std::int64_t weight = r.integer(370, kWeightByLayer);
  if (weight == kWeightByLayer) weight = l.lineweight;
  if (weight == kWeightByBlock) weight = c.byBlockWeight;
  if (weight < 0 || weight > 1000) weight = kWeightDefault;
  s.pen = penOf(colour, options_.pens);
  // Hundredths of a millimetre: 0.4 plotter units each.
  s.width = weight >= 0 ? static_cast<double>(weight) * 0.4 : 0.0;
  if (colourOut != nullptr) *colourOut = colour;
  if (weightOut != nullptr) *weightOut = static_cast<int>(weight);
  if (layerOut != nullptr) *layerOut = layer;
  return s;
}

void EntityPainter::Stream::record(const Record& r) {
  EntityPainter& p = painter_;
  if (open_ == Open::POLYLINE) {
    if (r.type == "VERTEX"sv) {
      if (vertexCount_ < kMaxVertices) {
        if (vertexCount_ < vertices_.size()) {
          vertices_[vertexCount_] = r;
        } else {
          vertices_.push_back(r);
        }
        ++vertexCount_;
      } else if (!verticesCut_) {
        verticesCut_ = true;
        p.warn(polyline_,
               "more than " + std::to_string(kMaxVertices) + " vertices: the rest are not drawn");
      }
      return;
    }
    if (r.type != "SEQEND"sv) p.warn(polyline_, "no SEQEND after its vertices");
    p.polyline(polyline_, {vertices_.data(), vertexCount_}, context_);
    open_ = Open::NONE;
    vertexCount_ = 0;
    verticesCut_ = false;
    if (r.type == "SEQEND"sv) return;
  } else if (open_ == Open::ATTRIBS) {
    if (r.type == "ATTRIB"sv) {
      PaintContext cell = context_;
      for (const Affine& place : attribPlaces_) {
        cell.toPlotter = place;
        p.entity(r, cell);
      }
      return;
    }
    open_ = Open::NONE;
    if (r.type == "SEQEND"sv) return;
  }
  if (r.type == "POLYLINE"sv) {
    polyline_ = r;
    open_ = Open::POLYLINE;
    return;
  }
  if (r.type == "SEQEND"sv || r.type == "VERTEX"sv) {
    p.warn(r, "out of place (no POLYLINE or INSERT before it)");
    return;
  }
  p.entity(r, context_);
  if ((r.type == "INSERT"sv || r.type == "MINSERT"sv) && r.integer(66, 0) == 1) {
    open_ = Open::ATTRIBS;
    attribPlaces_ = p.cellPlaces(r, context_);
  }
}

void EntityPainter::Stream::finish() {
  if (open_ == Open::POLYLINE) {
    painter_.warn(polyline_, "no SEQEND after its vertices");
    painter_.polyline(polyline_, {vertices_.data(), vertexCount_}, context_);
  }
  open_ = Open::NONE;
  vertexCount_ = 0;
}

void EntityPainter::entity(const Record& r, const PaintContext& c) {
  const std::string& t = r.type;
  if (!c.inBlock && !c.anySpace && (r.integer(67, 0) == 1) != c.paperSpace) {
    if (!c.paperSpace) ++counts_.paperSpace;
    return;
  }
  if (t == "VIEWPORT"sv) {
    // A layout's view of model space: its frame (the one of id 1 is the sheet itself).
    if (c.inBlock || !(c.paperSpace || c.anySpace) || r.integer(69, 2) == 1 ||
        r.integer(68, 1) == 0) {
      return;
    }
    const Style v = styleOf(r, c);
    if (!v.visible) return;
    out_.style(v.pen, v.width);
    dashes_ = {};
    const Point3 at = r.point(10);
    const double w = r.real(40) / 2;
    const double h = r.real(41) / 2;
    if (!sane(at) || !sane(w) || !sane(h)) return;
    path({{at.x - w, at.y - h, 0},
          {at.x + w, at.y - h, 0},
          {at.x + w, at.y + h, 0},
          {at.x - w, at.y + h, 0}},
         c.toPlotter, true);
    count(t);
    return;
  }
  if (neverDrawn(t)) {
    ++counts_.skipped[t];
    return;
  }
  const Style s = styleOf(r, c);
  const bool sequence = t == "INSERT"sv || t == "MINSERT"sv || t == "DIMENSION"sv;
  if (!s.visible && !sequence) {
    ++counts_.hidden;
    return;
  }
  out_.style(s.pen, s.width);
  bad_ = false;
  setDashes(r, c);
  const Affine ocs = compose(c.toPlotter, ocsToWorld(extrusionOf(r)));
  const double tol = options_.tolerance;
  std::vector<Point3> pts;

  if (t == "LINE"sv) {
    pts = {r.point(10), r.point(11)};
    if (!sane(pts[0]) || !sane(pts[1]))
      bad_ = true;
    else
      path(pts, c.toPlotter);
  } else if (t == "POINT"sv) {
    const Point3 p = r.point(10);
    if (!sane(p) || !out_.dot(c.toPlotter.flat(p))) bad_ = true;
  } else if (t == "CIRCLE"sv || t == "ARC"sv) {
    const Point3 centre = r.point(10);
    const double radius = r.real(40);
    double start = 0.0;
    double sweep = 2 * kPi;
    if (t == "ARC"sv) {
      start = r.real(50) * kDegree;
      sweep = normalSweep(r.real(51) * kDegree - start, 2 * kPi);
    }
    // The circle's square, widened by more than the chords' rounding.
    const double reach = radius * (1.0 + 1e-6);
    if (!sane(centre) || !sane(radius) || !sane(start) || !(radius > 0.0)) {
      bad_ = true;
    } else if (insideMeasured({centre.x - reach, centre.y - reach, centre.z},
                              {centre.x + reach, centre.y + reach, centre.z}, ocs)) {
      // Measuring, and within the extent so far.
    } else {
      appendArc(centre, radius, start, sweep, paperScale(ocs), tol, pts);
      path(pts, ocs);
    }
  } else if (t == "ELLIPSE"sv) {
    const Point3 centre = r.point(10);
    const Point3 major = r.point(11);
    const double ratio = r.real(40, 1.0);
    Point3 n = extrusionOf(r);
    const double nl = length(n);
    n = nl > 0.0 && std::isfinite(nl) ? n * (1.0 / nl) : Point3{0, 0, 1};
    const Point3 minor = cross(n, major) * ratio;
    const double start = r.real(41, 0.0);
    const double end = r.real(42, 2 * kPi);
    if (!sane(centre) || !sane(major) || !sane(ratio) || !sane(start) || !sane(end) ||
        !(length(major) > 0.0)) {
      bad_ = true;
    } else {
      appendEllipse(centre, major, minor, start, normalSweep(end - start, 2 * kPi),
                    paperScale(c.toPlotter), tol, pts);
      path(pts, c.toPlotter);
    }
  } else if (t == "LWPOLYLINE"sv) {
    lwpolyline(r, c, s);
  } else if (t == "SPLINE"sv || t == "HELIX"sv) {
    Nurbs n;
    n.degree = static_cast<int>(r.integer(71, 3));
    std::vector<Point3> fit;
    for (std::size_t i = 0; i < r.groups.size(); ++i) {
      const Group& g = r.groups[i];
      auto pointAt = [&](int code) {
        Point3 p{realOf(g), 0, 0};
        if (i + 1 < r.groups.size() && r.groups[i + 1].code == code + 10) {
          p.y = realOf(r.groups[++i]);
          if (i + 1 < r.groups.size() && r.groups[i + 1].code == code + 20) {
            p.z = realOf(r.groups[++i]);
          }
        }
        return p;
      };
      if (n.control.size() + n.knots.size() + fit.size() > 3 * kMaxSplinePoints) break;
      if (g.code == 40)
        n.knots.push_back(realOf(g));
      else if (g.code == 41)
        n.weights.push_back(realOf(g));
      else if (g.code == 10)
        n.control.push_back(pointAt(10));
      else if (g.code == 11)
        fit.push_back(pointAt(11));
    }
    bool ok = true;
    for (const Point3& p : n.control) ok = ok && sane(p);
    for (const Point3& p : fit) ok = ok && sane(p);
    for (double k : n.knots) ok = ok && sane(k);
    for (double w : n.weights) ok = ok && sane(w) && w > 0.0;
    if (!ok) {
      bad_ = true;
    } else if (!n.control.empty()) {
      if (!appendNurbs(n, paperScale(c.toPlotter), tol, pts)) {
        warn(r,
             "malformed (degree, knots or control points do not agree): drawn through its "
             "control points");
        pts = n.control;
      }
      path(pts, c.toPlotter);
    } else if (!fit.empty()) {
      appendThroughPoints(fit, (r.integer(70, 0) & 1) != 0, paperScale(c.toPlotter), tol, pts);
      path(pts, c.toPlotter);
    }
  } else if (t == "3DFACE"sv) {
    const Point3 q[4] = {r.point(10), r.point(11), r.point(12), r.point(13)};
    const std::int64_t hidden = r.integer(70, 0);
    for (int e = 0; e < 4; ++e) {
      if (!sane(q[e])) bad_ = true;
    }
    for (int e = 0; e < 4 && !bad_; ++e) {
      if ((hidden >> e) & 1) continue;
      path({q[e], q[(e + 1) % 4]}, c.toPlotter);
    }
  } else if (t == "SOLID"sv || t == "TRACE"sv) {
    Point3 q[4] = {r.point(10), r.point(11), r.point(12), r.point(13)};
    if (!r.has(13)) q[3] = q[2];
    for (const Point3& p : q) {
      if (!sane(p)) bad_ = true;
    }
    if (!bad_) fill({{q[0], q[1], q[3], q[2]}}, ocs, s.width, true);
  } else if (t == "INSERT"sv || t == "MINSERT"sv) {
    insert(r, c);
  } else if (t == "DIMENSION"sv) {
    const Block* b = tables_.block(r.text(2));
    if (b == nullptr) {
      warn(r, "its block " + r.text(2) + " is not in the file: not drawn");
      return;
    }
    if (!s.visible) {
      ++counts_.hidden;
      return;
    }
    drawBlock(*b, compose(c.toPlotter, translation(Point3{} - Point3{})), r, c);
  } else if (t == "TEXT"sv || t == "ATTRIB"sv || t == "ATTDEF"sv) {
    if (t == "ATTDEF"sv && !(c.inBlock && (r.integer(70, 0) & 2) != 0)) return;
    if (t == "ATTRIB"sv && (r.integer(70, 0) & 1) != 0) return;
    text(r, c);
  } else if (t == "MTEXT"sv) {
    mtext(r, c);
  } else if (t == "HATCH"sv) {
    hatch(r, c, s);
  } else if (t == "MULTILEADER"sv || t == "MLEADER"sv) {
    mleader(r, c);
  } else if (t == "LEADER"sv) {
    for (std::size_t i = 0; i < r.groups.size(); ++i) {
      if (r.groups[i].code != 10) continue;
      Point3 p{realOf(r.groups[i]), 0, 0};
      if (i + 1 < r.groups.size() && r.groups[i + 1].code == 20) p.y = realOf(r.groups[i + 1]);
      if (i + 2 < r.groups.size() && r.groups[i + 2].code == 30) p.z = realOf(r.groups[i + 2]);
      if (!sane(p)) bad_ = true;
      pts.push_back(p);
    }
    if (!bad_) path(pts, c.toPlotter);
  } else if (t == "WIPEOUT"sv) {
    const Point3 ins = r.point(10);
    const Point3 u = r.point(11);
    const Point3 v = r.point(12);
    const Point3 size = r.point(13, {1, 1, 0});
    for (std::size_t i = 0; i < r.groups.size(); ++i) {
      if (r.groups[i].code != 14) continue;
      const double x = realOf(r.groups[i]);
      const double y =
          i + 1 < r.groups.size() && r.groups[i + 1].code == 24 ? realOf(r.groups[i + 1]) : 0.0;
      // Clip vertices are in pixels from the image's corner, y down, centred on pixels.
      pts.push_back(ins + u * (x + 0.5) + v * (size.y - (y + 0.5)));
    }
    if (pts.size() == 2) {
      const Point3 a = pts[0];
      const Point3 b = pts[1];
      // A rectangular clip by two corners: the rectangle through them along u and v.
      const Point3 d = b - a;
      const double lu = length(u) * length(u);
      const double su = lu > 0 ? (d.x * u.x + d.y * u.y + d.z * u.z) / lu : 0.0;
      pts = {a, a + u * su, b, b - u * su};
    }
    for (const Point3& p : pts) {
      if (!sane(p)) bad_ = true;
    }
    if (!bad_ && !pts.empty()) path(pts, c.toPlotter, true);
  } else {
    ++counts_.skipped[t];
    return;
  }
  if (bad_) {
    warn(r, "a coordinate or size is not finite or out of range: not drawn");
    return;
  }
  if (t != "INSERT"sv && t != "MINSERT"sv && t != "DIMENSION"sv) count(t);
}

void EntityPainter::lwpolyline(const Record& r, const PaintContext& c, const Style& s) {
  struct V {
    Point3 p;
    double w0 = -1, w1 = -1, bulge = 0;
  };
  std::vector<V> vs;
  const double elevation = r.real(38, 0.0);
  const double constant = r.real(43, 0.0);
  for (const Group& g : r.groups) {
    if (g.code == 10) {
      if (vs.size() >= kMaxVertices) {
        warn(r, "more than " + std::to_string(kMaxVertices) + " vertices: the rest not drawn");
        break;
      }
      vs.push_back({{realOf(g), 0, elevation}});
    } else if (vs.empty()) {
      continue;
    } else if (g.code == 20) {
      vs.back().p.y = realOf(g);
    } else if (g.code == 40) {
      vs.back().w0 = realOf(g);
    } else if (g.code == 41) {
      vs.back().w1 = realOf(g);
    } else if (g.code == 42) {
      vs.back().bulge = realOf(g);
    }
  }
  Record head;
  head.type = r.type;
  head.at = r.at;
  head.groups = {r.groups.begin(), r.groups.end()};
  std::vector<Record> vertices;
  vertices.reserve(vs.size());
  for (const V& v : vs) {
    Record vr;
    vr.type = "VERTEX";
    auto add = [&](int code, double value) {
      Group g;
      g.code = code;
      g.binaryNumber = true;
      g.number = value;
      vr.groups.push_back(g);
    };
    add(10, v.p.x);
    add(20, v.p.y);
    add(30, elevation);
    add(40, v.w0 >= 0 ? v.w0 : constant);
    add(41, v.w1 >= 0 ? v.w1 : constant);
    add(42, v.bulge);
    vertices.push_back(std::move(vr));
  }
  (void)s;
  polyline(head, vertices, c);
}

void EntityPainter::polyline(const Record& head, std::span<const Record> vertices,
                             const PaintContext& c) {
  const Style s = styleOf(head, c);
  if (!s.visible) {
    ++counts_.hidden;
    return;
  }
  out_.style(s.pen, s.width);
  bad_ = false;
  setDashes(head, c);
  const std::int64_t flags = head.integer(70, 0);
  const bool lw = head.type == "LWPOLYLINE"sv;
  const bool closed = (flags & 1) != 0;
  std::vector<Point3> pts;
  for (const Record& v : vertices) {
    if (!sane(v.point(10))) {
      warn(head, "a vertex is not finite or out of range: not drawn");
      return;
    }
  }
  if (!lw && (flags & 16) != 0) {
    // A polygon mesh of M x N vertices: its rows and columns.
    const std::int64_t m = head.integer(71, 0);
    const std::int64_t n = head.integer(72, 0);
    if (m < 1 || n < 1 || m * n > static_cast<std::int64_t>(vertices.size())) {
      warn(head, "a mesh whose size does not match its vertices: not drawn");
      return;
    }
    auto at = [&](std::int64_t i, std::int64_t j) {
      return vertices[static_cast<std::size_t>(i * n + j)].point(10);
    };
    for (std::int64_t i = 0; i < m; ++i) {
      pts.clear();
      for (std::int64_t j = 0; j < n; ++j) pts.push_back(at(i, j));
      path(pts, c.toPlotter, (flags & 32) != 0);
    }
    for (std::int64_t j = 0; j < n; ++j) {
      pts.clear();
      for (std::int64_t i = 0; i < m; ++i) pts.push_back(at(i, j));
      path(pts, c.toPlotter, closed);
    }
    count("POLYLINE");
    return;
  }
  if (!lw && (flags & 64) != 0) {
    // A polyface mesh: the vertices, then the faces that index them (1-based; negative: the
    // edge from that vertex is invisible).
    std::vector<Point3> corners;
    for (const Record& v : vertices) {
      const std::int64_t vf = v.integer(70, 0);
      if ((vf & 128) != 0 && (vf & 64) == 0) {
        std::int64_t idx[4] = {v.integer(71, 0), v.integer(72, 0), v.integer(73, 0),
                               v.integer(74, 0)};
        int count = 0;
        while (count < 4 && idx[count] != 0) ++count;
        for (int e = 0; e < count; ++e) {
          const std::int64_t a = std::llabs(idx[e]);
          const std::int64_t b = std::llabs(idx[(e + 1) % count]);
          if (idx[e] < 0) continue;
          if (a < 1 || b < 1 || a > static_cast<std::int64_t>(corners.size()) ||
              b > static_cast<std::int64_t>(corners.size())) {
            continue;
          }
          path({corners[static_cast<std::size_t>(a - 1)], corners[static_cast<std::size_t>(b - 1)]},
               c.toPlotter);
        }
      } else {
        corners.push_back(v.point(10));
      }
    }
    count("POLYLINE");
    return;
  }
  const bool threeD = !lw && (flags & 8) != 0;
  const Affine m = threeD ? c.toPlotter : compose(c.toPlotter, ocsToWorld(extrusionOf(head)));
  const double elevation = lw ? head.real(38, 0.0) : head.point(10).z;
  const double scale = paperScale(m);
  const bool splineFit = (flags & 4) != 0;
  struct V {
    Point3 p;
    double w0, w1, bulge;
  };
  std::vector<V> vs;
  const double defaultStart = head.real(40, 0.0);
  const double defaultEnd = head.real(41, 0.0);
  for (const Record& v : vertices) {
    const std::int64_t vf = v.integer(70, 0);
    if (splineFit && (vf & 16) != 0) continue;  // the frame of a fitted curve
    if (!splineFit && (vf & 8) != 0) continue;
    Point3 p = v.point(10);
    if (!threeD) p.z = elevation;
    const double w0 = v.real(40, defaultStart);
    const double w1 = v.real(41, defaultEnd);
    vs.push_back({p, sane(w0) ? std::fabs(w0) : 0.0, sane(w1) ? std::fabs(w1) : 0.0,
                  threeD ? 0.0 : v.real(42, 0.0)});
  }
  if (vs.empty()) return;
  bool wide = false;
  for (const V& v : vs) wide = wide || v.w0 > 0.0 || v.w1 > 0.0;
  const std::size_t segments = closed ? vs.size() : vs.size() - 1;
  if (!wide && options_.measuring) {
    // A bulge's arc lies within half its chord times max(1, |bulge|) of the chord's middle:
    // the polyline need not be drawn when all that is inside the extent so far.
    Point3 lo = vs[0].p;
    Point3 hi = vs[0].p;
    for (std::size_t i = 0; i < vs.size(); ++i) {
      const V& a = vs[i];
      const V& b = vs[(i + 1) % vs.size()];
      const double bulge = i < segments && sane(a.bulge) ? std::fabs(a.bulge) : 0.0;
      const Point3 mid =
          i < segments ? Point3{(a.p.x + b.p.x) / 2, (a.p.y + b.p.y) / 2, a.p.z} : a.p;
      const double reach = i < segments ? std::hypot(b.p.x - a.p.x, b.p.y - a.p.y) / 2 *
                                              std::max(1.0, bulge) * (1.0 + 1e-6)
                                        : 0.0;
      lo = {std::min({lo.x, a.p.x, mid.x - reach}), std::min({lo.y, a.p.y, mid.y - reach}),
            std::min(lo.z, a.p.z)};
      hi = {std::max({hi.x, a.p.x, mid.x + reach}), std::max({hi.y, a.p.y, mid.y + reach}),
            std::max(hi.z, a.p.z)};
    }
    if (insideMeasured(lo, hi, m)) {
      count(lw ? "LWPOLYLINE" : "POLYLINE");
      return;
    }
  }
  if (!wide) {
    pts.push_back(vs[0].p);
    for (std::size_t i = 0; i < segments; ++i) {
      const V& a = vs[i];
      const V& b = vs[(i + 1) % vs.size()];
      appendBulge(a.p, b.p, sane(a.bulge) ? a.bulge : 0.0, scale, options_.tolerance, pts);
    }
    path(pts, m);
    count(lw ? "LWPOLYLINE" : "POLYLINE");
    return;
  }
  // Wide segments: each its outline, filled; the width goes from the start width of a vertex
  // to its end width along the segment.
  for (std::size_t i = 0; i < segments; ++i) {
    const V& a = vs[i];
    const V& b = vs[(i + 1) % vs.size()];
    std::vector<Point3> centre{a.p};
    appendBulge(a.p, b.p, sane(a.bulge) ? a.bulge : 0.0, scale, options_.tolerance, centre);
    if (centre.size() < 2) continue;
    std::vector<Point3> left;
    std::vector<Point3> right;
    double run = 0.0;
    double total = 0.0;
    for (std::size_t k = 1; k < centre.size(); ++k) total += length(centre[k] - centre[k - 1]);
    for (std::size_t k = 0; k < centre.size(); ++k) {
      if (k > 0) run += length(centre[k] - centre[k - 1]);
      const Point3 d =
          k + 1 < centre.size() ? centre[k + 1] - centre[k] : centre[k] - centre[k - 1];
      const Point3 d0 = k > 0 ? centre[k] - centre[k - 1] : d;
      Point3 dir = d + d0;
      const double dl = std::hypot(dir.x, dir.y);
      if (!(dl > 0.0)) continue;
      const Point3 normal{-dir.y / dl, dir.x / dl, 0};
      const double w = total > 0 ? a.w0 + (a.w1 - a.w0) * run / total : a.w0;
      left.push_back(centre[k] + normal * (w / 2));
      right.push_back(centre[k] - normal * (w / 2));
    }
    std::vector<Point3> outline = left;
    outline.insert(outline.end(), right.rbegin(), right.rend());
    if (outline.size() >= 3) fill({outline}, m, s.width, true);
  }
  count(lw ? "LWPOLYLINE" : "POLYLINE");
}

void EntityPainter::insert(const Record& r, const PaintContext& c) {
  Colour colour;
  int weight = kWeightDefault;
  std::string layer;
  const Style s = styleOf(r, c, &colour, &weight, &layer);
  const Layer* l = layerNamed(layer);
  if (l != nullptr && (l->frozen || l->noPlot)) {
    ++counts_.hidden;
    return;
  }
  const std::string name = r.text(2);
  const Block* b = tables_.block(name);
  if (b == nullptr) {
    warn(r, "its block \"" + name.substr(0, 64) + "\" is not in the file: not drawn");
    return;
  }
  const Point3 at = r.point(10);
  const double sx = r.real(41, 1.0);
  const double sy = r.real(42, 1.0);
  const double sz = r.real(43, 1.0);
  const double rotation = r.real(50, 0.0) * kDegree;
  std::int64_t cols = std::max<std::int64_t>(1, r.integer(70, 1));
  std::int64_t rows = std::max<std::int64_t>(1, r.integer(71, 1));
  const double colSpacing = r.real(44, 0.0);
  const double rowSpacing = r.real(45, 0.0);
  if (!sane(at) || !sane(sx) || !sane(sy) || !sane(sz) || !sane(rotation) || !sane(colSpacing) ||
      !sane(rowSpacing)) {
    warn(r, "a coordinate, scale or angle is not finite or out of range: not drawn");
    return;
  }
  if (static_cast<double>(cols) * static_cast<double>(rows) > kMaxArrayCells) {
    warn(r, "an array of " + std::to_string(cols) + " x " + std::to_string(rows) +
                " is larger than " + std::to_string(kMaxArrayCells) + " inserts: cut to fit");
    cols = std::min<std::int64_t>(cols, static_cast<std::int64_t>(kMaxArrayCells));
    rows = std::max<std::int64_t>(1, static_cast<std::int64_t>(kMaxArrayCells) / cols);
  }
  const Affine base = compose(compose(c.toPlotter, ocsToWorld(extrusionOf(r))),
                              compose(translation(at), rotationZ(rotation)));
  const Affine scaled = compose(scaling(sx, sy, sz), translation(Point3{} - b->base));
  PaintContext child = c;
  const std::string lineType = lineTypeOf(r, c);
  (void)s;
  count(r.type);
  for (std::int64_t row = 0; row < rows; ++row) {
    for (std::int64_t col = 0; col < cols; ++col) {
      const Affine cell =
          compose(base, compose(translation({static_cast<double>(col) * colSpacing,
                                             static_cast<double>(row) * rowSpacing, 0}),
                                scaled));
      child.byBlock = colour;
      child.byBlockWeight = weight;
      child.byBlockLineType = lineType;
      child.layer = layer;
      drawBlock(*b, cell, r, child);
      if (blockEntities_ > options_.maxBlockEntities) return;
    }
  }
}

std::vector<Affine> EntityPainter::cellPlaces(const Record& r, const PaintContext& c) const {
  const std::int64_t cols = std::clamp<std::int64_t>(r.integer(70, 1), 1, kMaxArrayCells);
  const std::int64_t rows = std::clamp<std::int64_t>(
      r.integer(71, 1), 1, static_cast<std::int64_t>(kMaxArrayCells) / cols);
  const double colSpacing = r.real(44, 0.0);
  const double rowSpacing = r.real(45, 0.0);
  const double rotation = r.real(50, 0.0) * kDegree;
  std::vector<Affine> places;
  if (!sane(colSpacing) || !sane(rowSpacing) || !sane(rotation)) return {c.toPlotter};
  const Affine turn = compose(ocsToWorld(extrusionOf(r)), rotationZ(rotation));
  for (std::int64_t row = 0; row < rows; ++row) {
    for (std::int64_t col = 0; col < cols; ++col) {
      const Point3 shift = turn.turn(
          {static_cast<double>(col) * colSpacing, static_cast<double>(row) * rowSpacing, 0});
      places.push_back(compose(c.toPlotter, translation(shift)));
    }
  }
  return places;
}

void EntityPainter::drawBlock(const Block& b, const Affine& place, const Record& r,
                              const PaintContext& c) {
  if (std::find(active_.begin(), active_.end(), &b) != active_.end()) {
    warn(r, "block \"" + b.name.substr(0, 64) + "\" inserts itself: drawn once");
    return;
  }
  if (c.depth >= kMaxInsertDepth) {
    warn(r, "inserts nested more than " + std::to_string(kMaxInsertDepth) +
                " deep: the deeper ones are not drawn");
    return;
  }
  if (!place.finite()) {
    warn(r, "its placement is not finite: not drawn");
    return;
  }
  PaintContext child;
  child.toPlotter = place;
  child.byBlock = r.type == "DIMENSION"sv ? c.byBlock : c.byBlock;
  child.byBlockWeight = c.byBlockWeight;
  child.byBlockLineType = c.byBlockLineType;
  child.layer = c.layer.empty() ? r.text(8) : c.layer;
  if (r.type == "DIMENSION"sv) {
    Colour colour;
    int weight = kWeightDefault;
    std::string layer;
    styleOf(r, c, &colour, &weight, &layer);
    child.byBlock = colour;
    child.byBlockWeight = weight;
    child.layer = layer;
  }
  child.inBlock = true;
  child.depth = c.depth + 1;
  active_.push_back(&b);
  Stream stream(*this, child);
  for (const Record& e : b.entities) {
    if (++blockEntities_ > options_.maxBlockEntities) {
      if (!budgetWarned_) {
        budgetWarned_ = true;
        warn(r, "more than " + std::to_string(options_.maxBlockEntities) +
                    " entities drawn from blocks: the rest of the inserts are not drawn");
      }
      break;
    }
    stream.record(e);
  }
  stream.finish();
  active_.pop_back();
}

}  // namespace dxf
