#include "plot_frame.h"

#include <algorithm>
#include <cmath>

namespace hpgl {

void PlotFrame::reset(double sheetWidth, double sheetHeight, bool clipToSheet) {
  sheetWidth_ = sheetWidth;
  sheetHeight_ = sheetHeight;
  clipToSheet_ = clipToSheet;
  pageWidth_ = sheetWidth;
  pageHeight_ = sheetHeight;
  pageSet_ = false;
  rotation_ = 0;
  scaling_ = false;
  windowSet_ = false;
  defaultScalingPoints();
}

void PlotFrame::setPage(double width, double height) {
  pageWidth_ = width;
  pageHeight_ = height;
  pageSet_ = true;
  windowSet_ = false;
  defaultScalingPoints();
}

double PlotFrame::pageWidth() const {
  return rotation_ == 90 || rotation_ == 270 ? pageHeight_ : pageWidth_;
}
double PlotFrame::pageHeight() const {
  return rotation_ == 90 || rotation_ == 270 ? pageWidth_ : pageHeight_;
}

Point2 PlotFrame::toSheet(Point2 p) const {
  switch (rotation_) {
    case 90:
      return {pageWidth_ - p.y, p.x};
    case 180:
      return {pageWidth_ - p.x, pageHeight_ - p.y};
    case 270:
      return {p.y, pageHeight_ - p.x};
    default:
      return p;
  }
}

Point2 PlotFrame::fromSheet(Point2 s) const {
  switch (rotation_) {
    case 90:
      return {s.y, pageWidth_ - s.x};
    case 180:
      return {pageWidth_ - s.x, pageHeight_ - s.y};
    case 270:
      return {pageHeight_ - s.y, s.x};
    default:
      return s;
  }
}

Rect PlotFrame::pageOnSheet() const {
  Rect page{0.0, 0.0, pageWidth_, pageHeight_};
  if (clipToSheet_) page = intersect(page, {0.0, 0.0, sheetWidth_, sheetHeight_});
  if (page.empty()) return page;
  // A rotation can change which corner is lowest and leftmost, so the rectangle is rebuilt through
  // the two converted corners.
  return rectThrough(fromSheet({page.xMin, page.yMin}), fromSheet({page.xMax, page.yMax}));
}

Rect PlotFrame::hardClip() const {
  // A plot size sets the hard-clip limits wherever the sheet's edges do not cut.
  if (!clipToSheet_ && !pageSet_) {
    constexpr double kBoundless = 1e300;
    return {-kBoundless, -kBoundless, kBoundless, kBoundless};
  }
  return pageOnSheet();
}

Rect PlotFrame::clipWithoutSheet() const {
  constexpr double kBoundless = 1e300;
  Rect limits{-kBoundless, -kBoundless, kBoundless, kBoundless};
  if (pageSet_) {
    limits = rectThrough(fromSheet({0.0, 0.0}), fromSheet({pageWidth_, pageHeight_}));
  }
  return windowSet_ ? intersect(window_, limits) : limits;
}

Rect PlotFrame::clip() const {
  return windowSet_ ? intersect(window_, hardClip()) : hardClip();
}

Point2 PlotFrame::setRotation(int degrees, Point2 pen) {
  // Pen and window must reach sheet units before rotation_ changes, since both conversions read
  // it. Turning a 1000 by 700 page from 0 to 90 takes pen (200, 100) through sheet (200, 100) to
  // (100, 800).
  const Point2 penOnSheet = toSheet(pen);
  Rect windowOnSheet;
  if (windowSet_) {
    windowOnSheet =
        rectThrough(toSheet({window_.xMin, window_.yMin}), toSheet({window_.xMax, window_.yMax}));
  }
  rotation_ = degrees;
  if (windowSet_) {
    window_ = intersect(rectThrough(fromSheet({windowOnSheet.xMin, windowOnSheet.yMin}),
                                    fromSheet({windowOnSheet.xMax, windowOnSheet.yMax})),
                        {0.0, 0.0, pageWidth(), pageHeight()});
  }
  updateScale();
  return fromSheet(penOnSheet);
}

void PlotFrame::setScalingPoints(Point2 p1, Point2 p2) {
  if (p1.x == p2.x) p2.x += 1.0;
  if (p1.y == p2.y) p2.y += 1.0;
  p1_ = p1;
  p2_ = p2;
  updateScale();
}

void PlotFrame::moveScalingPoints(Point2 p1) {
  setScalingPoints(p1, p1 + (p2_ - p1_));
}

void PlotFrame::defaultScalingPoints() {
  p1_ = {0.0, 0.0};
  p2_ = {pageWidth(), pageHeight()};
  if (p2_.x == 0.0) p2_.x = 1.0;
  if (p2_.y == 0.0) p2_.y = 1.0;
  updateScale();
}

Point2 PlotFrame::pagePoint(double xPercent, double yPercent) const {
  const Rect page = pageOnSheet();
  return {page.xMin + (page.xMax - page.xMin) * xPercent / 100.0,
          page.yMin + (page.yMax - page.yMin) * yPercent / 100.0};
}

bool PlotFrame::setScale(const Scale& s) {
  // A zero factor would make toUser divide by zero, and an empty user range would do the same to
  // updateScale. A reversed range is accepted and mirrors its axis.
  if (s.type == ScaleType::POINT_FACTOR) {
    if (s.xMaxOrFactor == 0.0 || s.yMaxOrFactor == 0.0) return false;
  } else if (s.xMin == s.xMaxOrFactor || s.yMin == s.yMaxOrFactor) {
    return false;
  }
  scale_ = s;
  scaling_ = true;
  updateScale();
  return true;
}

void PlotFrame::scalingOff() {
  scaling_ = false;
  updateScale();
}

void PlotFrame::updateScale() {
  if (!scaling_) {
    factor_ = {1.0, 1.0};
    offset_ = {0.0, 0.0};
    return;
  }
  const Scale& s = scale_;
  const Point2 span = p2_ - p1_;
  if (s.type == ScaleType::POINT_FACTOR) {
    factor_ = {s.xMaxOrFactor, s.yMaxOrFactor};
    offset_ = {p1_.x - s.xMin * factor_.x, p1_.y - s.yMin * factor_.y};
    return;
  }
  // With P1.x = 1000, P2.x = 9000 and user x from 10 to 110, the factor is 80 and the offset 200:
  // user 10 lands on P1, 110 on P2.
  factor_ = {span.x / (s.xMaxOrFactor - s.xMin), span.y / (s.yMaxOrFactor - s.yMin)};
  offset_ = {p1_.x - s.xMin * factor_.x, p1_.y - s.yMin * factor_.y};
  if (s.type == ScaleType::ISOTROPIC) {
    // The same size of unit on both axes: the smaller factor, the user area placed within
    // P1..P2 by the left and bottom percentages of the room left over.
    const double size = std::min(std::fabs(factor_.x), std::fabs(factor_.y));
    const Point2 iso{std::copysign(size, factor_.x), std::copysign(size, factor_.y)};
    // With P1 (0, 0), P2 (8000, 4000) and 0 to 100 on both axes, factors 80 and 40 both become 40.
    // That leaves 4000 spare in x, and left = 50 shifts the area by 2000.
    const Point2 spare{span.x - iso.x * (s.xMaxOrFactor - s.xMin),
                       span.y - iso.y * (s.yMaxOrFactor - s.yMin)};
    factor_ = iso;
    offset_ = {p1_.x - s.xMin * iso.x + spare.x * s.left / 100.0,
               p1_.y - s.yMin * iso.y + spare.y * s.bottom / 100.0};
  }
}

void PlotFrame::setWindow(const Rect& window) {
  windowSet_ = true;
  window_ = window;
}

void PlotFrame::windowOff() {
  windowSet_ = false;
}

double PlotFrame::diagonal() const {
  return std::hypot(p2_.x - p1_.x, p2_.y - p1_.y);
}

}  // namespace hpgl
