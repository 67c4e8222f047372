// Vectors: PA, PR, PU, PD, PE, BZ, BR, the arcs AA, AR, AT, RT, the circle CI, and the ticks
// XT, YT with TL.
#include <cmath>
#include <numbers>

#include "interpreter.h"

namespace hpgl {

// Carries out the drawing moves. Curves are broken into short chords and, apart from the circle,
// go through motion, which picks lineTo or moveTo by penDown_. Those two either draw or record a
// polygon edge, then advance pos_, which is in plotter units and is the start of the next move.
// Arc geometry is done in user units and converted point by point.
void Interpreter::setPenDown(bool down) {
  penDown_ = down;
  // In polygon mode only the flag changes; it decides whether the edges recorded next count as
  // pen-down.
  if (polygonMode_) return;
  if (down) {
    output_.penDown(pos_);
  } else {
    output_.penUp();
  }
}

void Interpreter::moveTo(Point2 target) {
  if (polygonMode_) {
    // The add comes first in the condition, so it is tried for each point, while the flag limits
    // the warning to one per polygon. The position advances even when the point is dropped.
    if (!polygon_.add(pos_, target, false) && !polygonOverflow_) {
      polygonOverflow_ = true;
      warn("polygon buffer full; the rest of the polygon dropped");
    }
  } else {
    output_.penUp();
  }
  pos_ = target;
  // A move also sets the point that a label's carriage return goes back to.
  carriageReturn_ = target;
}

void Interpreter::lineTo(Point2 target) {
  if (polygonMode_) {
    if (!polygon_.add(pos_, target, true) && !polygonOverflow_) {
      polygonOverflow_ = true;
      warn("polygon buffer full; the rest of the polygon dropped");
    }
  } else {
    output_.drawTo(pos_, target);
  }
  pos_ = target;
  carriageReturn_ = target;
}

void Interpreter::motion(Point2 target) {
  if (penDown_) {
    lineTo(target);
  } else {
    moveTo(target);
  }
}

void Interpreter::plotPair(Point2 user) {
  // A relative pair is converted as a vector, without the origin of the scaling, and added to the
  // position.
  const Point2 target = relative_ ? pos_ + frame_.vectorToPlotter(user) : frame_.toPlotter(user);
  motion(target);
  if (labels_.symbolMode) drawSymbol();
}

// Expects six numbers. For BR the three points are each relative to the curve's start, not to one
// another, so they are worked out before motion changes pos_.
void Interpreter::bezier() {
  Point2 c[3];
  for (int i = 0; i < 3; ++i) {
    const Point2 user{param(2 * i), param(2 * i + 1)};
    c[i] = command_ == mnemonic('B', 'R') ? pos_ + frame_.vectorToPlotter(user)
                                          : frame_.toPlotter(user);
  }
  std::vector<Point2> points;
  appendBezier(pos_, c[0], c[1], c[2], points);
  for (const Point2& p : points) motion(p);
}

// Takes the zero-based index of the tolerance, hence the + 1 for has. When it is omitted the
// setting is 5 as an angle, even if CT chose deviation; a negative tolerance loses its sign.
ChordSetting Interpreter::chordFor(std::size_t paramIndex) const {
  if (!has(paramIndex + 1)) return {false, 5.0};
  return {chordByDeviation_, std::fabs(param(paramIndex))};
}

void Interpreter::arcPoints(Point2 centreUser, Point2 startUser, double sweep,
                            const ChordSetting& chord, std::vector<Point2>& out) const {
  const Point2 r = startUser - centreUser;
  const int chords = chordCount(sweep, std::hypot(r.x, r.y), chord);
  std::vector<Point2> user;
  appendArc(centreUser, startUser, sweep, chords, user);
  // Converting after the arc is computed turns a circle into an ellipse when x and y scale
  // differently. Points are appended, so what out already holds stays; circle depends on that for
  // its start point.
  for (const Point2& p : user) out.push_back(frame_.toPlotter(p));
}

void Interpreter::drawArc(Point2 centreUser, double sweep, const ChordSetting& chord) {
  std::vector<Point2> points;
  arcPoints(centreUser, frame_.toUser(pos_), sweep, chord, points);
  for (const Point2& p : points) motion(p);
}

void Interpreter::arcAbsolute(bool relative) {
  if (!has(3)) {
    warn("needs a centre and an angle; ignored");
    return;
  }
  Point2 centre{param(0), param(1)};
  if (relative) centre = frame_.toUser(pos_) + centre;
  drawArc(centre, param(2), chordFor(3));
}

void Interpreter::arcThreePoint(bool relative) {
  if (!has(4)) {
    warn("needs two points; ignored");
    return;
  }
  const Point2 start = frame_.toUser(pos_);
  Point2 middle{param(0), param(1)};
  Point2 end{param(2), param(3)};
  if (relative) {
    // Both points are offsets from the start; the end is not relative to the middle.
    middle = start + middle;
    end = start + end;
  }
  Point2 centre;
  double sweep = 0.0;
  if (end == start && !(middle == start)) {
    // Back to the start: the circle with start and middle opposite.
    centre = (start + middle) * 0.5;
    // From start (0, 0) with middle (10, 0), the centre is (5, 0) and the turn is complete.
    sweep = 360.0;
  } else if (!arcThrough(start, middle, end, centre, sweep)) {
    // On one line: a straight line to the end point.
    motion(frame_.toPlotter(end));
    return;
  }
  drawArc(centre, sweep, chordFor(4));
}

// Draws whether the pen is up or down and changes neither pos_ nor penDown_. In polygon mode the
// circle becomes a loop of its own.
void Interpreter::circle() {
  if (!has(1)) {
    warn("needs a radius; ignored");
    return;
  }
  const Point2 centre = frame_.toUser(pos_);
  // The circle starts at the right of the centre, or at the left for a negative radius.
  const Point2 start = centre + Point2{param(0), 0.0};
  std::vector<Point2> points{frame_.toPlotter(start)};
  arcPoints(centre, start, 360.0, chordFor(1), points);
  if (polygonMode_) {
    if (!polygon_.addLoop(points) && !polygonOverflow_) {
      polygonOverflow_ = true;
      warn("polygon buffer full; the circle dropped");
    }
    return;
  }
  // Up, to the start, down around the circle, up and back to the centre, with a fresh pattern.
  output_.penUp();
  // Saved and restored around the circle, so that the line before it resumes its pattern
  // afterwards.
  const Dasher::Residue residue = output_.dasher().residue();
  output_.dasher().resetPhase();
  output_.penDown(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) output_.drawTo(points[i - 1], points[i]);
  output_.penUp();
  output_.dasher().restore(residue);
}

void Interpreter::tickLength() {
  if (count_ == 0) {
    tickPositive_ = tickNegative_ = 0.5;
    return;
  }
  tickPositive_ = param(0);
  // A single number gives a tick on the positive side alone.
  tickNegative_ = has(2) ? param(1) : 0.0;
}

void Interpreter::tick(bool xAxis) {
  // XT: a tick across the x axis, its length a percentage of P2 - P1 in y; YT the other way.
  const Point2 span = frame_.p2() - frame_.p1();
  const Point2 unit = xAxis ? Point2{0.0, span.y / 100.0} : Point2{span.x / 100.0, 0.0};
  // With a span of 8000 and the default 0.5, the tick reaches 40 units to each side. It is drawn
  // whatever the pen state, and pos_ does not move.
  const Point2 from = pos_ - unit * tickNegative_;
  const Point2 to = pos_ + unit * tickPositive_;
  if (polygonMode_) return;
  interruptStroke();
  const Point2 path[3] = {from, pos_, to};
  output_.solidPath(path);
}

void Interpreter::encodedPen(std::int64_t pen, std::uint64_t offset) {
  (void)offset;
  // Passing through selectPen means that a pen change inside polygon mode is ignored here too.
  selectPen(static_cast<int>(pen));
}

void Interpreter::encodedPair(double x, double y, bool absolute, bool penUp, std::uint64_t offset) {
  output_.startPrimitive(offset);
  const Point2 target = absolute ? frame_.toPlotter({x, y}) : pos_ + frame_.vectorToPlotter({x, y});
  // Set before the move, so that this pair's own flag decides whether it draws. The state stays
  // for the commands that follow. Calling motion directly, not plotPair, leaves out both the
  // symbol and the relative_ setting.
  setPenDown(!penUp);
  motion(target);
}

void Interpreter::encodedWarning(std::uint64_t offset, std::string message) {
  warnAt(offset, message);
}

}  // namespace hpgl
