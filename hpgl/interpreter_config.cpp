// Configuration and status: IN, DF, IP, IR, SC, IW, RO, PS and the page commands.
#include <cmath>

#include "interpreter.h"

namespace hpgl {

void Interpreter::initialize() {
  output_.penUp();
  frame_.reset(device_.width, device_.height, device_.clipToSheet);
  pos_ = {0.0, 0.0};
  carriageReturn_ = pos_;
  penDown_ = false;
  pen_ = 1;  // plotters without SP in the file draw with pen 1, as HP-GL/2 devices do
  palette_.defaultPens();
  palette_.defaultRange();
  defaults();
}

// Leaves pen_, pos_ and penDown_ alone. An open polygon is abandoned and its points are cleared.
void Interpreter::defaults() {
  output_.penUp();
  polygonMode_ = false;
  polygon_.clear();
  frame_.scalingOff();
  frame_.windowOff();
  relative_ = false;
  chordByDeviation_ = false;
  tickPositive_ = 0.5;
  tickNegative_ = 0.5;
  line_ = LineTypeSettings();
  patterns_.resetAll();
  fill_ = FillSettings();
  resetLabels();
  relativeWidths_ = false;
  // Needs relativeWidths_ cleared first, or the millimetre default would not be chosen.
  // frameChanged comes last so that it applies settings that are already reset.
  resetWidths();
  frameChanged();
}

// Pattern lengths and widths given in percent depend on the diagonal: 4 percent is 400 units at
// 10000 and 800 at 20000. The phase is reset before applyLineType, since that method carries over
// whatever residue it finds.
void Interpreter::frameChanged() {
  output_.setFrame(frame_);
  output_.dasher().resetPhase();
  applyLineType();
  applyPen();
}

void Interpreter::inputP1P2() {
  if (count_ == 0) {
    frame_.defaultScalingPoints();
  } else if (count_ == 2) {
    frame_.moveScalingPoints({param(0), param(1)});
  } else if (count_ == 4) {
    frame_.setScalingPoints({param(0), param(1)}, {param(2), param(3)});
  } else {
    warn("takes 0, 2 or 4 numbers; ignored");
    return;
  }
  frameChanged();
}

void Interpreter::inputRelative() {
  if (count_ == 0) {
    frame_.defaultScalingPoints();
  } else if (count_ == 2) {
    // Works like inputP1P2, except that pagePoint first turns the numbers into plotter positions
    // on the page.
    frame_.moveScalingPoints(frame_.pagePoint(param(0), param(1)));
  } else if (count_ == 4) {
    frame_.setScalingPoints(frame_.pagePoint(param(0), param(1)),
                            frame_.pagePoint(param(2), param(3)));
  } else {
    warn("takes 0, 2 or 4 numbers; ignored");
    return;
  }
  frameChanged();
}

void Interpreter::scale() {
  if (count_ == 0) {
    frame_.scalingOff();
    frameChanged();
    return;
  }
  if (count_ < 4) {
    warn("takes 4 to 7 numbers; ignored");
    return;
  }
  // Built up in a local, so a command refused halfway leaves the current scaling in force.
  PlotFrame::Scale s;
  s.xMin = param(0);
  s.xMaxOrFactor = param(1);
  s.yMin = param(2);
  s.yMaxOrFactor = param(3);
  if (has(5)) {
    const int type = intParam(4);
    if (type < 0 || type > 2) {
      warn("unknown scaling type; ignored");
      return;
    }
    s.type = static_cast<PlotFrame::ScaleType>(type);
  }
  // Placement needs both numbers; with five or six the defaults of Scale stay.
  if (s.type == PlotFrame::ScaleType::ISOTROPIC && has(7)) {
    s.left = param(5);
    s.bottom = param(6);
    if (s.left < 0.0 || s.left > 100.0 || s.bottom < 0.0 || s.bottom > 100.0) {
      warn("isotropic placement outside 0 to 100 percent; ignored");
      return;
    }
  }
  if (!frame_.setScale(s)) {
    warn("scale with a zero extent or factor; ignored");
    return;
  }
  frameChanged();
}

void Interpreter::inputWindow() {
  if (count_ == 0) {
    frame_.windowOff();
  } else if (count_ == 4) {
    // The corners are converted with the scaling in force now, so SC has to come before IW for a
    // window in user units.
    frame_.setWindow(rectThrough(frame_.toPlotter({param(0), param(1)}),
                                 frame_.toPlotter({param(2), param(3)})));
  } else {
    warn("takes 0 or 4 numbers; ignored");
    return;
  }
  frameChanged();
}

void Interpreter::rotate() {
  int degrees = has(1) ? intParam(0) : 0;
  if (degrees % 90 != 0) {
    warn("rotation other than 0, 90, 180 or 270 degrees; ignored");
    return;
  }
  // Brings the angle into 0 to 270: -90 becomes 270 and 450 becomes 90. setRotation then returns
  // the pen position to use in the turned frame.
  degrees = ((degrees % 360) + 360) % 360;
  pos_ = frame_.setRotation(degrees, pos_);
  carriageReturn_ = pos_;
  frameChanged();
}

void Interpreter::plotSize() {
  double width = device_.width;
  double height = device_.height;
  if (has(1)) width = param(0);
  if (has(2)) height = param(1);
  if (!(width > 0.0) || !(height > 0.0)) {
    warn("plot size must be positive; ignored");
    return;
  }
  if (!summary_.plotSizeRequested) {
    summary_.plotSizeRequested = true;
    summary_.requestedWidth = width;
    summary_.requestedHeight = height;
  }
  if (output_.pageHasInk()) {
    warn("plot size asked for after drawing began; ignored for this page");
    return;
  }
  output_.penUp();
  frame_.setPage(width, height);
  if (width > device_.width || height > device_.height) summary_.pageBeyondSheet = true;
  frameChanged();
}

void Interpreter::newPage() {
  output_.newPage();
}

}  // namespace hpgl
