#include "line_pattern.h"

#include <algorithm>
#include <cmath>

namespace hpgl {
namespace {

// The HP-GL/2 line types 1 to 8 in percent of the pattern length, pen-down part first.
struct DefaultPattern {
  std::size_t count;
  double parts[8];
};
constexpr DefaultPattern kDefaults[8] = {
    {2, {0, 100}},
    {2, {50, 50}},
    {2, {70, 30}},
    {4, {80, 10, 0, 10}},
    {4, {70, 10, 10, 10}},
    {6, {50, 10, 10, 10, 10, 10}},
    {6, {70, 10, 0, 10, 0, 10}},
    {8, {50, 10, 0, 10, 10, 10, 0, 10}},
};

}  // namespace

void LinePatternTable::resetAll() {
  for (int i = 1; i <= 8; ++i) reset(i);
}

void LinePatternTable::reset(int index) {
  const DefaultPattern& d = kDefaults[index - 1];
  LinePattern& p = patterns_[static_cast<std::size_t>(index - 1)];
  p = LinePattern();
  p.count = d.count;
  for (std::size_t i = 0; i < d.count; ++i) p.parts[i] = d.parts[i] / 100.0;
}

bool LinePatternTable::define(int index, const double* gaps, std::size_t count) {
  if (index < 1 || index > 8 || count == 0 || count > 20) return false;
  double sum = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!(gaps[i] >= 0.0)) return false;
    sum += gaps[i];
  }
  if (!(sum > 0.0)) return false;
  LinePattern p;
  p.count = count;
  for (std::size_t i = 0; i < count; ++i) p.parts[i] = gaps[i] / sum;
  patterns_[static_cast<std::size_t>(index - 1)] = p;
  return true;
}

void Dasher::setPattern(const LinePattern& pattern, double length, bool adaptive) {
  kind_ = adaptive ? Kind::ADAPTIVE : Kind::FIXED;
  pattern_ = pattern;
  length_ = length > 0.0 && std::isfinite(length) ? length : 1.0;
}

void Dasher::vector(Point2 a, Point2 b, bool strokeStart, DashEmitter& out) {
  if (kind_ == Kind::SOLID) {
    if (!(a == b)) out.piece(a, b, !strokeStart);
    return;
  }
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  if (!(length > 0.0)) return;
  switch (kind_) {
    case Kind::SOLID:
      return;
    case Kind::DOTS_AT_POINTS:
      if (strokeStart) out.patternDot(a);
      out.patternDot(b);
      return;
    case Kind::FIXED:
      cut(a, b, length, std::min(length / length_, kMaxPatternsPerVector), strokeStart, out);
      return;
    case Kind::ADAPTIVE: {
      // A whole number of patterns in every vector, starting afresh.
      const double n = std::clamp(std::round(length / length_), 1.0, kMaxPatternsPerVector);
      residue_ = Residue();
      cut(a, b, length, n, true, out);
      residue_ = Residue();
      return;
    }
  }
}

// Walks the pattern along the vector, which is `patterns` pattern lengths long, from the
// residue on. Bounded: every round ends a part or the vector, and the parts are at most
// 20 x kMaxPatternsPerVector.
void Dasher::cut(Point2 a, Point2 b, double length, double patterns, bool strokeStart,
                 DashEmitter& out) {
  const Point2 step{(b.x - a.x) / patterns, (b.y - a.y) / patterns};
  auto at = [&](double u) { return u >= patterns ? b : a + step * u; };
  (void)length;
  Residue& r = residue_;
  auto isDot = [&](std::size_t part) { return part % 2 == 0 && pattern_.parts[part] == 0.0; };
  if (!r.entered) {
    if (isDot(r.part)) out.patternDot(a);
    r.entered = true;
  }
  bool continues = !strokeStart && r.downThrough;
  double u = 0.0;
  for (;;) {
    const double partLength = pattern_.parts[r.part];
    const bool down = r.part % 2 == 0;
    const double remaining = partLength - r.into;
    if (u + remaining >= patterns) {
      // The vector ends inside this part (or at its end).
      if (down && partLength > 0.0 && patterns > u) out.piece(at(u), b, continues);
      r.downThrough = down && partLength > 0.0;
      r.into += patterns - u;
      break;
    }
    if (down && remaining > 0.0) out.piece(at(u), at(u + remaining), continues);
    continues = false;
    u += remaining;
    r.part = r.part + 1 == pattern_.count ? 0 : r.part + 1;
    r.into = 0.0;
    if (isDot(r.part)) out.patternDot(at(u));
    r.entered = true;
  }
}

}  // namespace hpgl
