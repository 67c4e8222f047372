// Pens, line and fill types, palette: SP, PW, PT, WU, LT, UL, FT, AC, NP, PC, CR, CT.
#include <algorithm>
#include <cmath>

#include "interpreter.h"

namespace hpgl {
namespace {

// Turns pen, width, line, fill and palette commands into settings that outlast the command. Widths
// sit in widths_, one per palette entry, and reach the output through applyPen; line types sit in
// line_ and patterns_ and reach it through applyLineType. Code that changes either group must call
// the matching apply method, or the output keeps drawing with the old values. Fill settings are
// just stored here and read when a polygon is filled.
constexpr double kUnitsPerMillimetre = 40.0;

}  // namespace

void Interpreter::selectPen(int pen) {
  if (polygonMode_) return;  // pens do not change while a polygon is defined
  if (pen < 0) {
    warn("negative pen number; ignored");
    return;
  }
  // The stroke under way has to end before pen_ changes, so that it keeps the old pen. The new pen
  // then starts its line pattern from the beginning.
  output_.penUp();
  pen_ = pen;
  output_.dasher().resetPhase();
  applyPen();
}

double Interpreter::widthOf(int pen) const {
  const double w = widths_[static_cast<std::size_t>(palette_.slot(pen))];
  return relativeWidths_ ? w / 100.0 * frame_.diagonal() : w * kUnitsPerMillimetre;
}

void Interpreter::applyPen() {
  output_.setPen(driverPen(pen_, palette_, device_));
  output_.setWidth(widthOf(pen_));
}

void Interpreter::resetWidths() {
  widths_.assign(static_cast<std::size_t>(palette_.slotCount()), relativeWidths_ ? 0.1 : 0.35);
}

void Interpreter::penWidth() {
  if (count_ == 0) {
    resetWidths();
  } else {
    const double w = param(0);
    if (w < 0.0) {
      warn("negative width; ignored");
      return;
    }
    if (has(2)) {
      const int pen = intParam(1);
      if (pen < 0) {
        warn("negative pen number; ignored");
        return;
      }
      widths_[static_cast<std::size_t>(palette_.slot(pen))] = w;
    } else {
      std::fill(widths_.begin(), widths_.end(), w);
    }
  }
  output_.dasher().resetPhase();
  applyPen();
}

void Interpreter::penThickness() {
  const double mm = has(1) ? param(0) : 0.3;
  if (!(mm > 0.0)) {
    warn("thickness must be positive; ignored");
    return;
  }
  double& w = widths_[static_cast<std::size_t>(palette_.slot(pen_))];
  w = relativeWidths_ ? mm * kUnitsPerMillimetre * 100.0 / std::max(frame_.diagonal(), 1.0) : mm;
  applyPen();
}

void Interpreter::widthUnit() {
  // Stored widths mean something else once the unit changes, so they are reset, not converted.
  relativeWidths_ = has(1) && intParam(0) == 1;
  resetWidths();
  output_.dasher().resetPhase();
  applyPen();
}

void Interpreter::applyLineType() {
  Dasher& dasher = output_.dasher();
  if (line_.solid) {
    dasher.setSolid();
    return;
  }
  // Type 0 has no repeating pattern, so the pattern length plays no part.
  if (line_.type == 0) {
    dasher.setDotsAtPoints();
    return;
  }
  // The length becomes plotter units: 5 mm gives 200, and 4 percent of a diagonal of 20000 gives
  // 800. Below, it is held to at least 1 unit, and a negative type passes its sign on as a flag
  // while its absolute value picks the pattern.
  const double length = line_.lengthInMillimetres ? line_.length * kUnitsPerMillimetre
                                                  : line_.length / 100.0 * frame_.diagonal();
  // Keep the residue: only the commands that are meant to start the pattern afresh reset it.
  const Dasher::Residue residue = dasher.residue();
  dasher.setPattern(patterns_.pattern(std::abs(line_.type)), std::max(length, 1.0), line_.type < 0);
  dasher.restore(residue);
}

void Interpreter::lineType() {
  Dasher& dasher = output_.dasher();
  if (count_ == 0) {
    // Solid, keeping what was before for LT99.
    if (!line_.solid) {
      line_.savedValid = true;
      line_.savedSolid = false;
      line_.savedType = line_.type;
      line_.savedResidue = dasher.residue();
      line_.savedAt = pos_;
    }
    line_.solid = true;
    applyLineType();
    return;
  }
  const int type = intParam(0);
  if (type == 99) {
    // LT99 brings the old type back only while the line is solid and the pen stands exactly where
    // LT saved it. The saved residue is restored after applyLineType, so the pattern goes on from
    // where it stopped.
    if (line_.solid && line_.savedValid && !line_.savedSolid && line_.savedAt == pos_) {
      line_.solid = false;
      line_.type = line_.savedType;
      applyLineType();
      dasher.restore(line_.savedResidue);
    }
    return;
  }
  if (type < -8 || type > 8) {
    warn("line type outside -8 to 8; ignored");
    return;
  }
  // New values are gathered in locals and stored after the last check, so a bad length or mode
  // leaves line_ untouched. Omitted ones keep their current values.
  double length = line_.length;
  bool millimetres = line_.lengthInMillimetres;
  if (has(2)) {
    length = param(1);
    if (!(length > 0.0)) {
      warn("pattern length must be positive; ignored");
      return;
    }
  }
  if (has(3)) {
    const int mode = intParam(2);
    if (mode != 0 && mode != 1) {
      warn("pattern length mode other than 0 or 1; ignored");
      return;
    }
    millimetres = mode == 1;
  }
  line_.solid = false;
  line_.type = type;
  line_.length = length;
  line_.lengthInMillimetres = millimetres;
  // Choosing a type drops what was saved, so a later LT99 cannot return to an older type.
  line_.savedValid = false;
  dasher.resetPhase();
  applyLineType();
}

void Interpreter::userLineType() {
  if (count_ == 0) {
    patterns_.resetAll();
  } else {
    // The sign is dropped because a positive and a negative type share one pattern definition.
    const int index = std::abs(intParam(0));
    if (index < 1 || index > 8) {
      warn("line type index outside 1 to 8; ignored");
      return;
    }
    if (count_ == 1) {
      patterns_.reset(index);
    } else if (!patterns_.define(index, params_.data() + 1, count_ - 1)) {
      warn("gaps must be 0 or more and add up to more than 0; ignored");
      return;
    }
  }
  output_.dasher().resetPhase();
  // The type in use may be the one just redefined, so the pattern is handed to the dasher again.
  applyLineType();
}

void Interpreter::fillType() {
  if (count_ == 0) {
    fill_.type = 1;
    return;
  }
  const int type = intParam(0);
  switch (type) {
    case 1:
    case 2:
    case 11:
    case 21:
    case 22:
      break;
    case 3:
    case 4: {
      // Hatch and crosshatch keep separate spacings and angles, and an omitted number leaves the
      // earlier one in place. Spacing is converted with the x factor in force now: -10 at a factor
      // of 2 is stored as 20. A spacing of 0 makes fillBuffer use its default.
      double& spacing = type == 3 ? fill_.hatchSpacing : fill_.crossSpacing;
      double& angle = type == 3 ? fill_.hatchAngle : fill_.crossAngle;
      if (has(2)) spacing = std::fabs(param(1) * frame_.factor().x);
      if (has(3)) angle = param(2);
      break;
    }
    case 10:
      if (has(2)) fill_.shading = param(1);
      break;
    default:
      warn("unknown fill type; ignored");
      return;
  }
  fill_.type = type;
}

void Interpreter::anchorCorner() {
  // The corner is converted with the current scaling; with fewer than two numbers the anchor
  // returns to the default point.
  fill_.anchor = has(2) ? frame_.toPlotter({param(0), param(1)}) : Point2{};
  output_.dasher().resetPhase();
}

void Interpreter::numberOfPens() {
  const int n = has(1) ? intParam(0) : 8;
  if (n < 1) {
    warn("number of pens must be positive; ignored");
    return;
  }
  if (n > Palette::kMaxPens) warn("more pens than " + std::to_string(Palette::kMaxPens) + " asked");
  // The pens kept keep their widths, the pens added get the default.
  palette_.setPenCount(n);
  widths_.resize(static_cast<std::size_t>(palette_.slotCount()), relativeWidths_ ? 0.1 : 0.35);
  applyPen();
}

void Interpreter::penColour() {
  if (count_ == 0) {
    palette_.defaultColours();
  } else {
    const int pen = intParam(0);
    if (pen < 0 || palette_.slot(pen) >= palette_.penCount()) {
      warn("pen number beyond the palette; ignored");
      return;
    }
    if (count_ >= 4) {
      palette_.setColour(palette_.slot(pen), param(1), param(2), param(3));
    } else {
      palette_.defaultColour(palette_.slot(pen));
    }
  }
  applyPen();
}

void Interpreter::colourRange() {
  if (count_ == 0) {
    palette_.defaultRange();
    return;
  }
  if (count_ < 6) {
    warn("takes 0 or 6 numbers; ignored");
    return;
  }
  const double range[6] = {param(0), param(1), param(2), param(3), param(4), param(5)};
  palette_.setRange(range);
}

void Interpreter::chordTolerance() {
  // Takes effect in chordFor, which reads the flag when a command gives its own chord tolerance.
  chordByDeviation_ = has(1) && intParam(0) == 1;
}

}  // namespace hpgl
