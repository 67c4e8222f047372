#include "rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvhost {
namespace {

// The clipped drawing area of one plane.
struct Area {
  std::uint8_t* plane;
  std::int64_t bytesPerRow;
  int bitsPerPixel;
  std::uint8_t pattern;                   // the value in every pixel of a byte
  std::int64_t xMin, xLast, yMin, yLast;  // inclusive; xLast also within the row's bytes
};

// Bits of the pixels first..last (positions within one byte, 0 = most significant).
std::uint8_t pixelMask(int first, int last, int bitsPerPixel) {
  const unsigned fromFirst = 0xFFu >> (first * bitsPerPixel);
  const unsigned toLast = (0xFFu << (8 - (last + 1) * bitsPerPixel)) & 0xFFu;
  return static_cast<std::uint8_t>(fromFirst & toLast);
}

void setBits(std::uint8_t& byte, std::uint8_t mask, std::uint8_t pattern) {
  byte = static_cast<std::uint8_t>((byte & ~mask) | (pattern & mask));
}

// Sets the pixels first..last (clipped device columns) of device row y.
void fillSpan(const Area& a, std::int64_t y, std::int64_t first, std::int64_t last) {
  const int perByte = 8 / a.bitsPerPixel;
  std::uint8_t* row = a.plane + (y - a.yMin) * a.bytesPerRow;
  const std::int64_t c0 = first - a.xMin;
  const std::int64_t c1 = last - a.xMin;
  const std::int64_t b0 = c0 / perByte;
  const std::int64_t b1 = c1 / perByte;
  const int p0 = static_cast<int>(c0 % perByte);
  const int p1 = static_cast<int>(c1 % perByte);
  if (b0 == b1) {
    setBits(row[b0], pixelMask(p0, p1, a.bitsPerPixel), a.pattern);
    return;
  }
  setBits(row[b0], pixelMask(p0, perByte - 1, a.bitsPerPixel), a.pattern);
  if (b1 > b0 + 1) std::memset(row + b0 + 1, a.pattern, static_cast<std::size_t>(b1 - b0 - 1));
  setBits(row[b1], pixelMask(0, p1, a.bitsPerPixel), a.pattern);
}

// Sets the pixels of row y whose centres lie between lo and hi, within the area.
void fillCovered(const Area& a, std::int64_t y, double lo, double hi) {
  lo = std::ceil(lo);
  hi = std::floor(hi);
  if (!(lo <= hi)) return;
  if (hi < static_cast<double>(a.xMin) || lo > static_cast<double>(a.xLast)) return;
  const std::int64_t first = std::max(a.xMin, static_cast<std::int64_t>(std::max(lo, -4e18)));
  const std::int64_t last = std::min(a.xLast, static_cast<std::int64_t>(std::min(hi, 4e18)));
  if (first <= last) fillSpan(a, y, first, last);
}

struct Point {
  double x, y;
};

// The x interval, at height y, of the disk of radius r around c.
void widenByDisk(const Point& c, double r, double y, double& lo, double& hi) {
  const double dy = y - c.y;
  const double t = r * r - dy * dy;
  if (t < 0) return;
  const double s = std::sqrt(t);
  lo = std::min(lo, c.x - s);
  hi = std::max(hi, c.x + s);
}

// The x interval, at height y, of the edge from p to q.
void widenByEdge(const Point& p, const Point& q, double y, double& lo, double& hi) {
  if ((p.y - y) * (q.y - y) > 0) return;
  if (p.y == q.y) {
    if (p.y != y) return;
    lo = std::min({lo, p.x, q.x});
    hi = std::max({hi, p.x, q.x});
    return;
  }
  const double x = p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
  lo = std::min(lo, x);
  hi = std::max(hi, x);
}

// The capsule of radius r around the segment a-b: the disks at its ends and the rectangle
// between them. It is convex, so each row meets it in one interval: the hull of the pieces'.
void drawCapsule(const Area& area, const PlotPoint& from, const PlotPoint& to, double r) {
  const Point a{static_cast<double>(from.x), static_cast<double>(from.y)};
  const Point b{static_cast<double>(to.x), static_cast<double>(to.y)};
  const double top = std::ceil(std::min(a.y, b.y) - r);
  const double bottom = std::floor(std::max(a.y, b.y) + r);
  if (bottom < static_cast<double>(area.yMin) || top > static_cast<double>(area.yLast)) return;
  const std::int64_t y0 = std::max(area.yMin, static_cast<std::int64_t>(top));
  const std::int64_t y1 = std::min(area.yLast, static_cast<std::int64_t>(bottom));

  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  Point corners[4] = {};
  if (length > 0) {
    const double nx = -dy / length * r;
    const double ny = dx / length * r;
    corners[0] = {a.x + nx, a.y + ny};
    corners[1] = {b.x + nx, b.y + ny};
    corners[2] = {b.x - nx, b.y - ny};
    corners[3] = {a.x - nx, a.y - ny};
  }
  for (std::int64_t y = y0; y <= y1; ++y) {
    const double row = static_cast<double>(y);
    double lo = HUGE_VAL;
    double hi = -HUGE_VAL;
    widenByDisk(a, r, row, lo, hi);
    widenByDisk(b, r, row, lo, hi);
    if (length > 0) {
      for (int e = 0; e < 4; ++e) widenByEdge(corners[e], corners[(e + 1) % 4], row, lo, hi);
    }
    fillCovered(area, y, lo, hi);
  }
}

}  // namespace

std::int32_t rasterizeLineString(const PlotPoint* points, std::int32_t count,
                                 const RasterBounds* bounds, std::uint8_t* plane,
                                 std::int32_t bytesPerRow, std::int32_t bitsPerPixel,
                                 std::int32_t /*reserved*/, std::int32_t value,
                                 std::int32_t width) {
  if (points == nullptr || count < 1 || bounds == nullptr || plane == nullptr || bytesPerRow < 1) {
    return 0;
  }
  if (bitsPerPixel != 1 && bitsPerPixel != 2 && bitsPerPixel != 4 && bitsPerPixel != 8) return 0;
  if (bounds->xMax < bounds->xMin || bounds->yMax < bounds->yMin) return 0;
  const int perByte = 8 / bitsPerPixel;
  const auto pixel = static_cast<std::uint32_t>(value) & ((1u << bitsPerPixel) - 1);
  std::uint32_t pattern = 0;
  for (int i = 0; i < perByte; ++i) pattern = pattern << bitsPerPixel | pixel;
  const std::int64_t pixelsPerRow = std::int64_t{bytesPerRow} * perByte;
  const Area area{
      plane,        bytesPerRow,
      bitsPerPixel, static_cast<std::uint8_t>(pattern),
      bounds->xMin, std::min<std::int64_t>(bounds->xMax, bounds->xMin + pixelsPerRow - 1),
      bounds->yMin, bounds->yMax};
  const double r = std::max(static_cast<double>(width), 1.0) / 2.0;
  if (count == 1) {
    drawCapsule(area, points[0], points[0], r);
    return 0;
  }
  for (std::int32_t i = 0; i + 1 < count; ++i) drawCapsule(area, points[i], points[i + 1], r);
  return 0;
}

}  // namespace orvhost
