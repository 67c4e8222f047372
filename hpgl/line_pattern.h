// Line types (LT, UL): the patterns, and the dasher that cuts vectors into pen-down pieces.
// Pure: points in, pieces out, in plotter units.
#pragma once

#include <array>
#include <cstddef>

#include "drawing_names.h"

namespace hpgl {

// One pattern: alternating pen-down and pen-up parts (the first is pen-down), as fractions of
// the pattern length that add up to 1. A pen-down part of 0 is a dot.
struct LinePattern {
  std::array<double, 20> parts{};
  std::size_t count = 0;
};

// Patterns 1 to 8, defaulted as HP-GL/2 defines them (types 1 to 6 are also those of HP-GL),
// replaceable by UL.
class LinePatternTable {
 public:
  LinePatternTable() { resetAll(); }
  void resetAll();
  void reset(int index);  // 1..8
  // UL index, gaps: false (and no change) when the gaps are not a valid pattern.
  bool define(int index, const double* gaps, std::size_t count);
  const LinePattern& pattern(int index) const {
    return patterns_[static_cast<std::size_t>(index - 1)];
  }

 private:
  std::array<LinePattern, 8> patterns_;
};

// A pen-down piece of a vector, or a dot.
class DashEmitter {
 public:
  virtual ~DashEmitter() = default;
  // `continues`: the piece goes on from the end of the piece before it (the pattern was down
  // through the vertex between them).
  virtual void piece(Point2 from, Point2 to, bool continues) = 0;
  virtual void patternDot(Point2 at) = 0;
};

class Dasher {
 public:
  enum class Kind { SOLID, DOTS_AT_POINTS, FIXED, ADAPTIVE };

  void setSolid() { kind_ = Kind::SOLID; }
  void setDotsAtPoints() { kind_ = Kind::DOTS_AT_POINTS; }
  // `length`: of one pattern, in plotter units (> 0).
  void setPattern(const LinePattern& pattern, double length, bool adaptive);
  // Starts the pattern afresh (the residue of a fixed pattern is dropped).
  void resetPhase() { residue_ = Residue(); }
  Kind kind() const { return kind_; }

  // Where in the pattern the next vector starts: the residue of a fixed pattern, saved and
  // restored around the commands that draw with a fresh pattern.
  struct Residue {
    std::size_t part = 0;      // the part of the pattern
    double into = 0.0;         // how far into it, in pattern lengths
    bool entered = false;      // its dot (if it is a dot) has been drawn
    bool downThrough = false;  // the last vector ended inside a pen-down part
  };
  Residue residue() const { return residue_; }
  void restore(const Residue& r) { residue_ = r; }

  // Cuts the vector a -> b. `strokeStart`: a is where the pen went down (no piece before it
  // can be continued). A vector of length 0 gives nothing.
  void vector(Point2 a, Point2 b, bool strokeStart, DashEmitter& out);

  // At most this many patterns in one vector: a finer pattern is stretched to fit.
  static constexpr double kMaxPatternsPerVector = 1024.0;

 private:
  void cut(Point2 a, Point2 b, double length, double patterns, bool strokeStart, DashEmitter& out);

  Kind kind_ = Kind::SOLID;
  LinePattern pattern_;
  double length_ = 1.0;
  Residue residue_;
};

}  // namespace hpgl
