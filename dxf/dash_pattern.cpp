#include "dash_pattern.h"

#include <cmath>

namespace dxf {

bool dashPath(std::span<const drawing::Point2> path, const DashPattern& pattern,
              const std::function<void(std::span<const drawing::Point2>)>& dash,
              const std::function<void(drawing::Point2)>& dot, double phase) {
  if (pattern.solid() || path.size() < 2) return false;
  double length = 0.0;
  for (std::size_t i = 1; i < path.size(); ++i) {
    length += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
  }
  if (!std::isfinite(length) ||
      length / pattern.total * static_cast<double>(pattern.elements.size()) > kMaxDashes) {
    return false;
  }
  std::vector<drawing::Point2> piece;
  std::size_t element = 0;
  double left = std::fabs(pattern.elements[0]);  // of the current element
  bool down = pattern.elements[0] >= 0.0;
  auto nextElement = [&] {
    element = (element + 1) % pattern.elements.size();
    left = std::fabs(pattern.elements[element]);
    down = pattern.elements[element] >= 0.0;
  };
  auto flush = [&] {
    if (piece.size() >= 2) dash(piece);
    piece.clear();
  };
  // Into the pattern by the phase (less whole repeats), stepping over its dots.
  phase = std::isfinite(phase) ? std::fmod(phase, pattern.total) : 0.0;
  if (phase < 0.0) phase += pattern.total;
  for (std::size_t guard = 0; phase > 0.0 && guard <= 2 * pattern.elements.size(); ++guard) {
    if (phase < left) {
      left -= phase;
      break;
    }
    phase -= left;
    nextElement();
  }
  // A dot element at the start.
  while (left == 0.0) {
    dot(path[0]);
    nextElement();
  }
  if (down) piece.push_back(path[0]);
  for (std::size_t i = 1; i < path.size(); ++i) {
    drawing::Point2 a = path[i - 1];
    const drawing::Point2 b = path[i];
    double segment = std::hypot(b.x - a.x, b.y - a.y);
    while (segment > left) {
      const double t = left / segment;
      const drawing::Point2 cut{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      segment -= left;
      a = cut;
      if (down) {
        piece.push_back(cut);
        flush();
      }
      nextElement();
      while (left == 0.0) {
        dot(cut);
        nextElement();
      }
      if (down) piece.push_back(cut);
    }
    left -= segment;
    if (down) piece.push_back(b);
  }
  flush();
  return true;
}

}  // namespace dxf
