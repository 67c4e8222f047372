#include "reorder.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "path_join.h"

namespace drawing {

namespace {

// Whether the points land on more than one step: a call whose points all land on one is drawn
// as a dot by the calls sink, a call that moves is a line.
bool moves(const Placement& placement, std::span<const Point2> points) {
  if (points.empty()) return false;
  const StepPoint first = placement.toSteps(points.front());
  // Ends on two steps settle it; else the points between are looked at.
  if (points.size() > 1 && !(placement.toSteps(points.back()) == first)) return true;
  for (const Point2& p : points.subspan(1)) {
    if (!(placement.toSteps(p) == first)) return true;
  }
  return false;
}

// "4,210".
std::string grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

std::string metres(double plotterUnits) {
  const double m = plotterUnits / kPlotterUnitsPerMm / 1000.0;
  char text[32];
  std::snprintf(text, sizeof text, m < 1.0 ? "%.2f m" : "%.1f m", m);
  return text;
}

}  // namespace

ReorderSink::ReorderSink(Sink& out, const Placement& placement, const ReorderLimits& limits)
    : out_(out),
      placement_(placement),
      limits_(limits),
      metric_{placement.stepX, placement.stepY},
      before_(placement),
      after_(placement) {
  limits_.windowPoints = std::max<std::size_t>(limits_.windowPoints, 2);
  limits_.windowPaths = std::max<std::size_t>(limits_.windowPaths, 1);
}

void ReorderSink::selectPen(int pen) {
  before_.selectPen(pen);
  if (pen != pen_) closePath();
  pen_ = pen;
}

void ReorderSink::penWidth(double width) {
  before_.penWidth(width);
  if (!(width == width_)) closePath();
  width_ = width;
}

std::uint16_t ReorderSink::penIndex() {
  const auto it = std::find(pens_.begin(), pens_.end(), pen_);
  if (it != pens_.end()) return static_cast<std::uint16_t>(it - pens_.begin());
  pens_.push_back(pen_);
  return static_cast<std::uint16_t>(pens_.size() - 1);
}

void ReorderSink::closePath() {
  if (!pathOpen_) return;
  HeldPath& path = paths_.back();
  if (path.kind == Kind::OPEN && path.start == path.end) path.kind = Kind::CLOSED;
  pathOpen_ = false;
}

void ReorderSink::startPath(std::size_t points) {
  closePath();
  if (paths_.size() >= limits_.windowPaths || points_.size() + points > limits_.windowPoints) {
    flush();
  }
  HeldPath path;
  path.first = static_cast<std::uint32_t>(points_.size());
  path.width = width_;
  path.pen = penIndex();
  paths_.push_back(path);
}

void ReorderSink::append(std::span<const Point2> points) {
  HeldPath& path = paths_.back();
  points_.insert(points_.end(), points.begin(), points.end());
  path.count += static_cast<std::uint32_t>(points.size());
}

void ReorderSink::polyline(std::span<const Point2> points) {
  before_.polyline(points);
  if (points.empty()) return;
  // The ends on steps once: a call in one piece (nearly every one) starts and ends there.
  const StepPoint first = placement_.toSteps(points.front());
  const StepPoint last = points.size() > 1 ? placement_.toSteps(points.back()) : first;
  if (first == last && !moves(placement_, points)) {
    // Drawn as a dot where it is: a drawing of its own.
    startPath(points.size());
    append(points);
    HeldPath& path = paths_.back();
    path.kind = Kind::POINT_PATH;
    path.start = path.end = first;
    return;
  }
  // A call longer than half a window is held in pieces, each going on from the one before.
  const std::size_t most = std::max<std::size_t>(limits_.windowPoints / 2, 2);
  for (std::size_t at = 0; at + 1 < points.size(); at += most - 1) {
    const std::span<const Point2> piece = points.subspan(at, std::min(points.size() - at, most));
    const bool lastPiece = at + piece.size() == points.size();
    const StepPoint start = at == 0 ? first : placement_.toSteps(piece.front());
    const StepPoint end = lastPiece ? last : placement_.toSteps(piece.back());
    const bool goesOn =
        pathOpen_ && start == pathEnd_ && points_.size() + piece.size() <= limits_.windowPoints;
    if (goesOn) {
      // The shared point once, where the reader repeats it exactly.
      const bool repeat = piece.front() == points_.back();
      append(repeat ? piece.subspan(1) : piece);
    } else {
      startPath(piece.size());
      append(piece);
      HeldPath& path = paths_.back();
      path.kind = Kind::OPEN;
      path.start = start;
      pathOpen_ = true;
    }
    paths_.back().end = end;
    pathEnd_ = end;
  }
}

void ReorderSink::dot(Point2 at) {
  before_.dot(at);
  startPath(1);
  append(std::span<const Point2>(&at, 1));
  HeldPath& path = paths_.back();
  path.kind = Kind::DOT;
  path.start = path.end = placement_.toSteps(at);
}

void ReorderSink::newPage() {
  before_.newPage();
  closePath();
  flush();
  if (windowsOnPage_ > 1) ++figures_.windowedPages;
  windowsOnPage_ = 0;
  out_.newPage();
  after_.newPage();
  at_ = {};
  sentPen_ = -1;
  widthSent_ = false;
}

void ReorderSink::end() {
  before_.end();
  closePath();
  flush();
  if (windowsOnPage_ > 1) ++figures_.windowedPages;
  windowsOnPage_ = 0;
  out_.end();
  after_.end();
  figures_.before = before_.travel();
  figures_.after = after_.travel();
}

void ReorderSink::warning(InputPlace where, std::string_view message) {
  out_.warning(where, message);
}

void ReorderSink::flush() {
  closePath();
  if (paths_.empty()) return;
  ++figures_.windows;
  ++windowsOnPage_;
  // The pen in use first, where it draws here; then in the order of first use.
  std::vector<std::uint16_t> order;
  for (std::uint16_t i = 0; i < pens_.size(); ++i) {
    if (pens_[i] == sentPen_) order.push_back(i);
  }
  for (std::uint16_t i = 0; i < pens_.size(); ++i) {
    if (pens_[i] != sentPen_) order.push_back(i);
  }
  for (std::uint16_t pen : order) orderPen(pen);
  points_.clear();
  paths_.clear();
  pens_.clear();
}

void ReorderSink::ringOf(std::span<const std::uint32_t> links, std::vector<StepPoint>& ring) const {
  ring.clear();
  for (std::uint32_t link : links) {
    const HeldPath& path = paths_[link >> 1];
    for (std::uint32_t i = 0; i < path.count; ++i) {
      const std::uint32_t at = (link & 1u) ? path.first + path.count - 1 - i : path.first + i;
      const StepPoint s = placement_.toSteps(points_[at]);
      if (ring.empty() || !(ring.back() == s)) ring.push_back(s);
    }
  }
  if (ring.size() > 1 && ring.back() == ring.front()) ring.pop_back();
}

void ReorderSink::orderPen(std::uint16_t pen) {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t i = 0; i < paths_.size(); ++i) {
    if (paths_[i].pen == pen) ids.push_back(i);
  }
  Chains chains;
  {
    std::vector<JoinablePath> joinable(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const HeldPath& p = paths_[ids[i]];
      joinable[i] = {p.start, p.end, std::bit_cast<std::uint64_t>(p.width), p.kind == Kind::OPEN};
    }
    chains = joinPaths(joinable);
  }
  // The chains name the pen's paths by their place in `ids`: name them by their place in paths_.
  for (std::uint32_t& link : chains.links) link = ids[link >> 1] << 1 | (link & 1u);

  OrderItems items;
  std::vector<StepPoint> ring;
  auto startOf = [&](std::uint32_t link) {
    const HeldPath& p = paths_[link >> 1];
    return (link & 1u) ? p.end : p.start;
  };
  auto endOf = [&](std::uint32_t link) {
    const HeldPath& p = paths_[link >> 1];
    return (link & 1u) ? p.start : p.end;
  };
  for (std::size_t c = 0; c < chains.size(); ++c) {
    const std::span<const std::uint32_t> links(&chains.links[chains.first[c]],
                                               chains.first[c + 1] - chains.first[c]);
    const HeldPath& head = paths_[links.front() >> 1];
    if (head.kind == Kind::DOT || head.kind == Kind::POINT_PATH) {
      items.addPoint(head.start);
    } else if (startOf(links.front()) == endOf(links.back())) {
      ringOf(links, ring);
      items.addClosed(ring);
    } else {
      items.addOpen(startOf(links.front()), endOf(links.back()));
    }
  }
  std::vector<Visit> visits = orderItems(items, at_, metric_, limits_.budget);

  // The strokes as the file drew them (paths that go on from the one just before, on this pen,
  // drawn as one), each entered at either end, in a plain nearest-neighbour walk: joining, free
  // entries and the improvement nearly always travel less, but where they do not (a walk can be
  // led astray by the ties of a regular hatch), the plain walk is drawn, so that the order never
  // travels more than it. Not for a set beyond the improvement's full reach (a window of a huge
  // page), where a second walk would cost more than it could save.
  if (ids.size() <= limits_.budget.exactUpTo) {
    Chains strokes;
    OrderItems plain;
    const auto isPath = [](const HeldPath& p) {
      return p.kind != Kind::DOT && p.kind != Kind::POINT_PATH;
    };
    for (std::size_t k = 0; k < ids.size(); ++k) {
      const HeldPath& p = paths_[ids[k]];
      strokes.links.push_back(ids[k] << 1);
      const bool goesOn = k > 0 && ids[k] == ids[k - 1] + 1 && isPath(p) &&
                          isPath(paths_[ids[k - 1]]) && paths_[ids[k - 1]].end == p.start;
      if (goesOn) {
        strokes.first.back() = static_cast<std::uint32_t>(strokes.links.size());
        plain.vertices.back() = p.end;
        continue;
      }
      strokes.first.push_back(static_cast<std::uint32_t>(strokes.links.size()));
      if (isPath(p)) {
        plain.addOpen(p.start, p.end);
      } else {
        plain.addPoint(p.start);
      }
    }
    std::vector<Visit> walk = nearestNeighbourOrder(plain, at_, metric_);
    if (travelOf(plain, walk, at_, metric_) < travelOf(items, visits, at_, metric_)) {
      chains = std::move(strokes);
      items = std::move(plain);
      visits = std::move(walk);
    }
  }
  ids = {};

  if (sentPen_ != pens_[pen]) {
    out_.selectPen(pens_[pen]);
    after_.selectPen(pens_[pen]);
    sentPen_ = pens_[pen];
  }
  // The order visits the held paths all over: what comes a few drawings on is asked of the
  // memory ahead (the path first, its points once the path is there).
  auto headOf = [&](std::size_t at) -> const HeldPath& {
    return paths_[chains.links[chains.first[visits[at].item]] >> 1];
  };
  constexpr std::size_t kPathsAhead = 8, kPointsAhead = 4;
  for (std::size_t at = 0; at < visits.size(); ++at) {
    if (at + kPathsAhead < visits.size()) __builtin_prefetch(&headOf(at + kPathsAhead));
    if (at + kPointsAhead < visits.size()) {
      __builtin_prefetch(&points_[headOf(at + kPointsAhead).first]);
    }
    const Visit& v = visits[at];
    const std::span<const std::uint32_t> links(&chains.links[chains.first[v.item]],
                                               chains.first[v.item + 1] - chains.first[v.item]);
    const HeldPath& head = paths_[links.front() >> 1];
    if (head.kind == Kind::DOT) {
      sendWidth(head.width);
      out_.dot(points_[head.first]);
      after_.dot(points_[head.first]);
    } else if (head.kind == Kind::POINT_PATH) {
      emitPiece(head, false, 0, head.count - 1);
    } else if (items.closed[v.item]) {
      emitRing(links, v.vertex);
    } else {
      emitChain(links, v.vertex == 1);
    }
    at_ = exitOf(items, v);
  }
}

void ReorderSink::emitChain(std::span<const std::uint32_t> links, bool reversed) {
  for (std::size_t i = 0; i < links.size(); ++i) {
    const std::uint32_t link = reversed ? links[links.size() - 1 - i] : links[i];
    const HeldPath& path = paths_[link >> 1];
    emitPiece(path, ((link & 1u) != 0) != reversed, 0, path.count - 1);
  }
}

void ReorderSink::emitRing(std::span<const std::uint32_t> links, std::uint32_t vertex) {
  // Where the ring's vertex `vertex` is first reached: path `k` of the chain, at `from`.
  std::size_t k = 0, from = 0;
  {
    std::uint32_t seen = 0;
    bool haveLast = false;
    StepPoint last{};
    bool found = false;
    for (std::size_t i = 0; i < links.size() && !found; ++i) {
      const HeldPath& path = paths_[links[i] >> 1];
      const bool back = (links[i] & 1u) != 0;
      for (std::uint32_t j = 0; j < path.count; ++j) {
        const StepPoint s =
            placement_.toSteps(points_[back ? path.first + path.count - 1 - j : path.first + j]);
        if (haveLast && last == s) continue;
        haveLast = true;
        last = s;
        if (seen++ == vertex) {
          k = i;
          from = j;
          found = true;
          break;
        }
      }
    }
  }
  auto piece = [&](std::size_t i, std::size_t a, std::size_t b) {
    const HeldPath& path = paths_[links[i] >> 1];
    emitPiece(path, (links[i] & 1u) != 0, a, b);
  };
  const std::size_t lastOfK = paths_[links[k] >> 1].count - 1;
  piece(k, from, lastOfK);
  for (std::size_t i = k + 1; i < links.size(); ++i) piece(i, 0, paths_[links[i] >> 1].count - 1);
  for (std::size_t i = 0; i < k; ++i) piece(i, 0, paths_[links[i] >> 1].count - 1);
  piece(k, 0, from);
}

void ReorderSink::emitPiece(const HeldPath& path, bool reversed, std::size_t from, std::size_t to) {
  // `from` and `to` count in the direction drawn.
  std::span<const Point2> points;
  if (!reversed) {
    points = std::span<const Point2>(&points_[path.first + from], to - from + 1);
  } else {
    reversed_.clear();
    for (std::size_t i = from; i <= to; ++i)
      reversed_.push_back(points_[path.first + path.count - 1 - i]);
    points = reversed_;
  }
  // A piece of a longer path that lands on one step draws nothing there (the calls sink drops
  // points on the step before): it is left out, not drawn as a dot. A path of its own that
  // lands on one step is one.
  // (A whole path whose ends are on two steps moves: no need to look.)
  const bool whole = from == 0 && to + 1 == path.count;
  if (path.kind != Kind::POINT_PATH && !(whole && !(path.start == path.end)) &&
      !moves(placement_, points)) {
    return;
  }
  sendWidth(path.width);
  out_.polyline(points);
  after_.polyline(points);
}

void ReorderSink::sendWidth(double width) {
  if (widthSent_ && sentWidth_ == width) return;
  out_.penWidth(width);
  after_.penWidth(width);
  widthSent_ = true;
  sentWidth_ = width;
}

std::string reorderText(const ReorderFigures& figures, const ReorderLimits& limits) {
  std::string text = "pen-up travel " + metres(figures.before.penUp) + " -> " +
                     metres(figures.after.penUp) + ", " + grouped(figures.before.lifts) + " -> " +
                     grouped(figures.after.lifts) + " lifts";
  if (figures.windowedPages > 0) {
    text += ", in windows of " + grouped(limits.windowPaths) + " paths or " +
            grouped(limits.windowPoints) + " points on " + grouped(figures.windowedPages) +
            (figures.windowedPages == 1 ? " page" : " pages");
  }
  return text;
}

}  // namespace drawing
