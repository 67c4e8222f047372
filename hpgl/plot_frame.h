// The coordinate frame of a plot: the page and its rotation (PS, RO), the scaling points P1
// and P2 (IP, IR), user units (SC) and the plotting window (IW). Pure arithmetic.
//
// Three systems:
// - user units: what the commands' coordinates are in while scaling is on (else plotter units);
// - plotter units: the HP-GL coordinate system, turned by RO; P1, P2 and the window are here;
// - sheet units: plotter units on the sheet, x to the right and y up from its lower-left
//   corner, whatever the rotation. The page lies at the sheet's lower-left corner.
#pragma once

#include "drawing_names.h"

namespace hpgl {

class PlotFrame {
 public:
  // IN: the page is the sheet, no rotation, P1/P2 at the page's corners, no scaling, no
  // window. Without `clipToSheet` the hard-clip limits are boundless until PS sets a page.
  void reset(double sheetWidth, double sheetHeight, bool clipToSheet = true);

  // PS: a page of this size (in unrotated plotter units), at the sheet's lower-left corner;
  // P1/P2 and the window go back to their defaults. The page is the hard-clip limits (within
  // the sheet, when clipping to it), turned with the rest by RO.
  void setPage(double width, double height);

  // RO (0, 90, 180, 270): P1, P2 and the scaling keep their values in plotter units; the window
  // stays where it is on the sheet (clipped to the page). Returns where `pen`, a position in
  // plotter units before the rotation, is in plotter units after it.
  Point2 setRotation(int degrees, Point2 pen);
  int rotation() const { return rotation_; }

  // IP: P1 and P2 in plotter units. A zero extent is widened to one unit, as plotters do.
  void setScalingPoints(Point2 p1, Point2 p2);
  // IP with two numbers: P1 moves there, and P2 with it.
  void moveScalingPoints(Point2 p1);
  // IP;
  void defaultScalingPoints();
  // IR: P1 / P2 in percent of the page.
  Point2 pagePoint(double xPercent, double yPercent) const;
  Point2 p1() const { return p1_; }
  Point2 p2() const { return p2_; }

  // SC. Returns false (and changes nothing) when the numbers give no usable scale.
  enum class ScaleType { ANISOTROPIC = 0, ISOTROPIC = 1, POINT_FACTOR = 2 };
  struct Scale {
    ScaleType type = ScaleType::ANISOTROPIC;
    double xMin = 0.0, xMaxOrFactor = 1.0, yMin = 0.0, yMaxOrFactor = 1.0;
    double left = 50.0, bottom = 50.0;  // isotropic placement, percent
  };
  bool setScale(const Scale& scale);
  void scalingOff();
  bool scaling() const { return scaling_; }

  // Conversions between user units ("current units": plotter units while scaling is off) and
  // plotter units; vectors without the origin.
  Point2 toPlotter(Point2 user) const {
    return {offset_.x + factor_.x * user.x, offset_.y + factor_.y * user.y};
  }
  Point2 toUser(Point2 plotter) const {
    return {(plotter.x - offset_.x) / factor_.x, (plotter.y - offset_.y) / factor_.y};
  }
  Point2 vectorToPlotter(Point2 user) const { return {factor_.x * user.x, factor_.y * user.y}; }
  Point2 factor() const { return factor_; }

  // IW in plotter units; IW; goes back to the page.
  void setWindow(const Rect& window);
  void windowOff();

  // The hard-clip limits (page and sheet) and the clip rectangle (those and the window), in
  // plotter units.
  Rect hardClip() const;
  Rect clip() const;
  // The clip rectangle as it would be without the sheet's edges (the window and the page of a
  // PS only): where a larger sheet would show what the sheet cuts.
  Rect clipWithoutSheet() const;

  // Plotter units to sheet units.
  Point2 toSheet(Point2 plotter) const;
  Point2 fromSheet(Point2 sheet) const;

  // The page's extent in plotter units (after the rotation).
  double pageWidth() const;
  double pageHeight() const;
  // The distance from P1 to P2.
  double diagonal() const;

 private:
  void updateScale();
  // The page (within the sheet, when clipping to it) in plotter units.
  Rect pageOnSheet() const;

  double sheetWidth_ = 0.0;
  double sheetHeight_ = 0.0;
  bool clipToSheet_ = true;
  bool pageSet_ = false;    // PS gave the page since IN
  double pageWidth_ = 0.0;  // unrotated
  double pageHeight_ = 0.0;
  int rotation_ = 0;
  Point2 p1_;
  Point2 p2_;
  bool scaling_ = false;
  Scale scale_;
  Point2 factor_{1.0, 1.0};
  Point2 offset_;
  bool windowSet_ = false;
  Rect window_;
};

}  // namespace hpgl
