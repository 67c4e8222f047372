#include "placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace drawing {

namespace {

// The nearest int32 to v, which the caller keeps well within range.
std::int32_t nearest(double v) {
  const double r = std::floor(v + 0.5);
  if (!(r >= std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (!(r <= std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

}  // namespace

StepPoint Placement::toSteps(Point2 p) const {
  const double x = (p.x - from.x) * scale + to.x;
  const double y = (p.y - from.y) * scale + to.y;
  return {nearest(x / stepX), nearest(y / stepY)};
}

std::int32_t Placement::widthSteps(double width) const {
  if (!(width > 0.0)) return 0;
  return nearest(std::min(width / stepX, kMaxSheetSteps));
}

Placement trueSizePlacement(double stepX, double stepY) {
  Placement p;
  p.stepX = stepX;
  p.stepY = stepY;
  return p;
}

double fitMargin(const Sheet& sheet) {
  return std::min(5.0 * kPlotterUnitsPerMm, std::min(sheet.width, sheet.height) / 10.0);
}

Placement fitPlacement(double stepX, double stepY, const Rect& extent, const Sheet& target) {
  Placement p = trueSizePlacement(stepX, stepY);
  const double margin = fitMargin(target);
  const double roomX = target.width - 2.0 * margin;
  const double roomY = target.height - 2.0 * margin;
  const double w = extent.empty() ? 0.0 : extent.xMax - extent.xMin;
  const double h = extent.empty() ? 0.0 : extent.yMax - extent.yMin;
  if (w > 0.0 && h > 0.0) {
    p.scale = std::min(roomX / w, roomY / h);
  } else if (w > 0.0) {
    p.scale = roomX / w;
  } else if (h > 0.0) {
    p.scale = roomY / h;
  }
  p.from = extent.empty() ? Point2{} : Point2{extent.xMin, extent.yMin};
  p.to = {(target.width - w * p.scale) / 2.0, (target.height - h * p.scale) / 2.0};
  return p;
}

}  // namespace drawing
