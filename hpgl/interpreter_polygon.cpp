// Polygons and fills: PM, EP, FP, RA, RR, EA, ER, WG, EW.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "interpreter.h"

namespace hpgl {
namespace {

// Sends fill spans to the output as strokes of their own.
class SpansToOutput final : public SpanEmitter {
 public:
  explicit SpansToOutput(PlotOutput& out) : out_(out) {}
  void span(Point2 from, Point2 to) override {
    const Point2 path[2] = {from, to};
    out_.solidPath(path);
  }

 private:
  // Held by reference, so the emitter must not outlive the output; fillBuffer creates one on its
  // stack for each call.
  PlotOutput& out_;
};

}  // namespace

// Called before solid paths are sent, so that they do not join the stroke under way.
void Interpreter::interruptStroke() {
  output_.penUp();
}

// Mode 0 starts a polygon at the current position, and from then on moveTo and lineTo record edges
// in polygon_ and draw nothing. Mode 1 closes the subpolygon and stays in polygon mode for the
// next one; mode 2 closes it and leaves. Modes 1 and 2 do nothing when no polygon is open.
void Interpreter::polygonMode() {
  const int mode = has(1) ? intParam(0) : 0;
  switch (mode) {
    case 0:
      output_.penUp();
      polygon_.begin(pos_);
      polygonMode_ = true;
      polygonModeOffset_ = commandOffset_;
      // Cleared for the new polygon, so that a full buffer is reported once for it and not at each
      // further point.
      polygonOverflow_ = false;
      break;
    case 1:
    case 2:
      if (polygonMode_) {
        // Closing adds the edge back to the subpolygon's first point: the pen ends there.
        pos_ = polygon_.closeSubpolygon(pos_);
        carriageReturn_ = pos_;
        polygonMode_ = mode == 1;
      }
      break;
    default:
      warn("mode other than 0, 1 or 2; ignored");
      break;
  }
}

void Interpreter::edgePolygon() {
  if (polygonMode_) {
    warn("inside polygon mode; ignored");
    return;
  }
  // The buffer is not cleared afterwards, so the same polygon can be edged and filled by separate
  // commands.
  edgeBuffer();
}

void Interpreter::fillPolygon() {
  if (polygonMode_) {
    warn("inside polygon mode; ignored");
    return;
  }
  const int method = has(1) ? intParam(0) : 0;
  // Method 1 selects the non-zero rule; other values fall back to even-odd without a warning.
  fillBuffer(method == 1 ? FillRule::NON_ZERO : FillRule::EVEN_ODD);
}

// Builds the rectangle in the polygon buffer, replacing what was there, which is why it is refused
// while a polygon is being defined. The current position is one corner and does not move.
void Interpreter::rectangle(bool relative, bool fill) {
  if (!has(2)) {
    warn("needs a corner; ignored");
    return;
  }
  if (polygonMode_) {
    warn("inside polygon mode; ignored");
    return;
  }
  const Point2 user{param(0), param(1)};
  const Point2 c = relative ? pos_ + frame_.vectorToPlotter(user) : frame_.toPlotter(user);
  const Point2 a = pos_;
  polygon_.begin(a);
  // From a = (0, 0) and c = (10, 5) the corners run (10, 0), (10, 5), (0, 5) and back to (0, 0).
  polygon_.add(a, {c.x, a.y}, true);
  polygon_.add(a, c, true);
  polygon_.add(a, {a.x, c.y}, true);
  polygon_.add(a, a, true);
  if (fill) {
    fillBuffer(FillRule::EVEN_ODD);
  } else {
    edgeBuffer();
  }
}

// Like rectangle, it builds its shape in the shared polygon buffer and leaves the pen position
// alone.
void Interpreter::wedge(bool fill) {
  if (!has(3)) {
    warn("needs a radius and two angles; ignored");
    return;
  }
  if (polygonMode_) {
    warn("inside polygon mode; ignored");
    return;
  }
  const double radius = param(0);
  const double start = param(1) * std::numbers::pi / 180.0;
  const double sweep = std::clamp(param(2), -360.0, 360.0);
  const Point2 centre = frame_.toUser(pos_);
  // Worked out in user units and converted later, so unequal x and y scaling gives an elliptical
  // wedge. Radius 10 and start angle 90 put the first point 10 above the centre; a negative radius
  // puts it on the opposite side.
  const Point2 first = centre + Point2{radius * std::cos(start), radius * std::sin(start)};
  std::vector<Point2> arc;
  arcPoints(centre, first, sweep, chordFor(3), arc);
  const bool full = std::fabs(sweep) >= 360.0;
  const Point2 firstPlotter = frame_.toPlotter(first);
  // A full turn begins on the circle itself, so no radius is edged. A smaller sweep begins at the
  // centre, goes out to the arc and returns to the centre below.
  polygon_.begin(full ? firstPlotter : pos_);
  Point2 at = full ? firstPlotter : pos_;
  if (!full) {
    polygon_.add(at, firstPlotter, true);
    at = firstPlotter;
  }
  for (const Point2& p : arc) {
    polygon_.add(at, p, true);
    at = p;
  }
  if (!full) polygon_.add(at, pos_, true);
  if (fill) {
    fillBuffer(FillRule::EVEN_ODD);
  } else {
    edgeBuffer();
  }
}

void Interpreter::edgeBuffer() {
  interruptStroke();
  if (polygon_.empty()) return;
  Dasher& dasher = output_.dasher();
  // The outline has a pattern phase of its own; the residue is put back at the end, so the next
  // line continues as if no edge had been drawn.
  const Dasher::Residue residue = dasher.residue();
  dasher.resetPhase();
  const std::span<const Point2> points = polygon_.points();
  const std::span<const std::size_t> starts = polygon_.loopStarts();
  for (std::size_t loop = 0; loop < starts.size(); ++loop) {
    const std::size_t begin = starts[loop];
    // A loop ends where the next one starts: with starts 0 and 5 and 9 points, the loops are 0 to
    // 4 and 5 to 8. A loop of one point has no edge and is skipped.
    const std::size_t end = loop + 1 < starts.size() ? starts[loop + 1] : points.size();
    if (end <= begin + 1) continue;
    // The closing edge further down is drawn as pen-down, so a loop with no pen-down edge must be
    // skipped here, or that one edge would appear.
    bool anyDown = false;
    for (std::size_t i = begin + 1; i < end; ++i) anyDown = anyDown || polygon_.penDown(i);
    if (!anyDown) continue;
    auto edge = [&](std::size_t from, std::size_t to, bool down) {
      if (!down) {
        output_.penUp();
        return;
      }
      output_.drawTo(points[from], points[to]);
    };
    for (std::size_t i = begin + 1; i < end; ++i) edge(i - 1, i, polygon_.penDown(i));
    // Skipped when the last point equals the first, since the loop is then closed already.
    if (!(points[end - 1] == points[begin])) edge(end - 1, begin, true);
    output_.penUp();
  }
  dasher.restore(residue);
}

// Fills the polygon with parallel lines in the current pen. The pen-down flags are not consulted,
// so edges recorded with the pen up bound the area too.
void Interpreter::fillBuffer(FillRule rule) {
  interruptStroke();
  if (polygon_.empty()) return;
  const std::span<const Point2> points = polygon_.points();
  const double width = widthOf(pen_);
  const double defaultSpacing = std::max(frame_.diagonal() / 100.0, 1.0);
  SpansToOutput out(output_);
  auto hatch = [&](double spacing, double angle, Point2 anchor, bool alternate) {
    HatchLines lines;
    lines.spacing = spacing;
    lines.angleDegrees = angle;
    lines.anchor = anchor;
    lines.alternate = alternate;
    const double used = hatchPolygon(points, polygon_.loopStarts(), rule, lines, out);
    // The small margin keeps rounding from raising the warning; only a spacing that hatchPolygon
    // really widened does.
    if (used > spacing * 1.000001) {
      warn("fill too fine for its size; lines spread to " + std::to_string(used) + " units");
    }
  };
  // Solid fills: lines about the pen's width apart, as many as fit the height (at least one),
  // the first and the last half a spacing in from the lowest and the highest point.
  auto solid = [&](bool alternate, double spacing) {
    double yMin = points[0].y;
    double yMax = points[0].y;
    for (const Point2& p : points) {
      yMin = std::min(yMin, p.y);
      yMax = std::max(yMax, p.y);
    }
    // A height of 100 at spacing 14 gives 7 lines, so the spacing becomes about 14.29 and the
    // first line lies about 7.14 above the lowest point. Beyond kMaxFillLines the requested
    // spacing is passed on as it is.
    const double lines = std::max(1.0, std::round((yMax - yMin) / spacing));
    if (lines <= kMaxFillLines) spacing = (yMax - yMin) / lines;
    // A polygon without height ends up with spacing 0 and gets no lines.
    if (!(spacing > 0.0)) return;
    hatch(spacing, 0.0, {0.0, yMin + spacing / 2.0}, alternate);
  };
  // At least 3 units, so that a very thin or zero width does not ask for endless lines.
  const double solidSpacing = std::max(width, 3.0);
  switch (fill_.type) {
    case 3:
      hatch(fill_.hatchSpacing > 0.0 ? fill_.hatchSpacing : defaultSpacing, fill_.hatchAngle,
            fill_.anchor, true);
      break;
    case 4: {
      const double spacing = fill_.crossSpacing > 0.0 ? fill_.crossSpacing : defaultSpacing;
      hatch(spacing, fill_.crossAngle, fill_.anchor, true);
      // The second set of lines crosses the first at a right angle, with the same spacing and
      // anchor.
      hatch(spacing, fill_.crossAngle + 90.0, fill_.anchor, true);
      break;
    }
    case 10:
    case 21:
    case 22: {
      // Shading (and PCL patterns, taken as half shading): lines as far apart as the share
      // of ink asks.
      const double level = fill_.type == 10 ? std::clamp(fill_.shading, 0.0, 100.0) : 50.0;
      // No shading means no lines, and this also keeps the division below from meeting zero. At 25
      // percent a solid spacing of 12 becomes 48.
      if (level <= 0.0) break;
      solid(true, solidSpacing * 100.0 / level);
      break;
    }
    case 2:
      solid(false, solidSpacing);
      break;
    default:  // 1, and the raster fill 11 taken as solid
      solid(true, solidSpacing);
      break;
  }
}

}  // namespace hpgl
