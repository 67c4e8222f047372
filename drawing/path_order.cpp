#include "path_order.h"

#include <algorithm>

#include "point_index.h"

namespace drawing {

void OrderItems::addPoint(StepPoint at) {
  vertices.push_back(at);
  first.push_back(static_cast<std::uint32_t>(vertices.size()));
  closed.push_back(0);
}

void OrderItems::addOpen(StepPoint start, StepPoint end) {
  vertices.push_back(start);
  vertices.push_back(end);
  first.push_back(static_cast<std::uint32_t>(vertices.size()));
  closed.push_back(0);
}

void OrderItems::addClosed(std::span<const StepPoint> ring) {
  vertices.insert(vertices.end(), ring.begin(), ring.end());
  first.push_back(static_cast<std::uint32_t>(vertices.size()));
  closed.push_back(1);
}

namespace {

std::uint32_t countOf(const OrderItems& items, std::uint32_t item) {
  return items.first[item + 1] - items.first[item];
}

// The item each vertex belongs to.
std::vector<std::uint32_t> itemsOfVertices(const OrderItems& items) {
  std::vector<std::uint32_t> itemOf(items.vertices.size());
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    std::fill(itemOf.begin() + items.first[i], itemOf.begin() + items.first[i + 1], i);
  }
  return itemOf;
}

// A visit turned round: an open path entered at its other end; others as they are.
Visit turned(const OrderItems& items, Visit v) {
  if (!items.closed[v.item] && countOf(items, v.item) == 2) v.vertex ^= 1u;
  return v;
}

// The local improvement of an order, in place.
class Improver {
 public:
  Improver(const OrderItems& items, std::vector<Visit>& tour, const PointIndex& index,
           std::span<const std::uint32_t> itemOf, StepPoint start, const StepMetric& metric,
           const OrderBudget& budget)
      : items_(items),
        itemOf_(itemOf),
        tour_(tour),
        start_(start),
        d_(metric),
        n_(static_cast<std::ptrdiff_t>(tour.size())),
        pos_(tour.size()),
        exactUpTo_(budget.exactUpTo),
        budget_(static_cast<std::uint64_t>(tour.size() > budget.exactUpTo ? budget.largeWorkPerItem
                                                                          : budget.workPerItem) *
                tour.size()) {
    for (std::size_t i = 0; i < tour.size(); ++i)
      pos_[tour[i].item] = static_cast<std::uint32_t>(i);
    if (!large()) findNeighbours(index, budget.neighbours);
  }

  void run() {
    const int passes = large() ? 2 : 16;
    for (int pass = 0; pass < passes && work_ < budget_; ++pass) {
      bool improved = false;
      // A large set has no neighbours: only its paths turned and its closed paths entered anew.
      for (std::ptrdiff_t i = -1; i < n_ - 1 && work_ < budget_ && !large(); ++i) {
        improved |= twoOptAt(i);
      }
      for (std::ptrdiff_t p = 0; p < n_ && work_ < budget_; ++p) {
        if (!large()) improved |= moveAt(p);
        improved |= turnAt(p);
        improved |= reenterAt(p);
      }
      if (!improved) break;
    }
  }

 private:
  static constexpr double kGain = 1e-6;  // plotter units: less is no gain

  bool large() const { return tour_.size() > exactUpTo_; }
  StepPoint A(std::ptrdiff_t i) const {
    return entryOf(items_, tour_[static_cast<std::size_t>(i)]);
  }
  StepPoint B(std::ptrdiff_t i) const {
    return i < 0 ? start_ : exitOf(items_, tour_[static_cast<std::size_t>(i)]);
  }
  std::span<const std::uint32_t> neighboursOf(std::ptrdiff_t i) const {
    if (i < 0) return startNeighbours_;
    const std::uint32_t item = tour_[static_cast<std::size_t>(i)].item;
    return std::span<const std::uint32_t>(neighbours_).subspan(item * k_, k_);
  }

  void findNeighbours(const PointIndex& index, std::uint32_t k) {
    k_ = k;
    neighbours_.assign(tour_.size() * k, PointIndex::kNone);
    std::vector<std::uint32_t> near;
    for (const Visit& v : tour_) {
      near.clear();
      // Of a path with two ends, half as many near each.
      const StepPoint a = entryOf(items_, v), b = exitOf(items_, v);
      const bool twoEnds = !(a == b);
      index.nearestAll(a, (twoEnds ? k / 2 : k) + 2, near);
      if (twoEnds) index.nearestAll(b, k / 2 + 2, near);
      std::uint32_t* out = &neighbours_[v.item * k];
      std::uint32_t got = 0;
      for (std::uint32_t vertex : near) {
        const std::uint32_t item = itemOf_[vertex];
        if (item == v.item || std::find(out, out + got, item) != out + got) continue;
        out[got++] = item;
        if (got == k) break;
      }
    }
    near.clear();
    index.nearestAll(start_, k + 2, near);
    for (std::uint32_t vertex : near) {
      const std::uint32_t item = itemOf_[vertex];
      if (item == PointIndex::kNone) continue;
      if (std::find(startNeighbours_.begin(), startNeighbours_.end(), item) ==
          startNeighbours_.end()) {
        startNeighbours_.push_back(item);
      }
    }
  }

  // Reverses the run of the order from i to j, each drawing in it turned round.
  void reverse(std::ptrdiff_t i, std::ptrdiff_t j) {
    work_ += static_cast<std::uint64_t>(j - i + 1);
    std::reverse(tour_.begin() + i, tour_.begin() + j + 1);
    for (std::ptrdiff_t p = i; p <= j; ++p) {
      Visit& v = tour_[static_cast<std::size_t>(p)];
      v = turned(items_, v);
      pos_[v.item] = static_cast<std::uint32_t>(p);
    }
  }

  // 2-opt at the step from i to i + 1: join i to a neighbour by reversing the run between.
  bool twoOptAt(std::ptrdiff_t i) {
    bool improved = false;
    for (std::uint32_t c : neighboursOf(i)) {
      if (c == PointIndex::kNone) break;
      ++work_;
      const std::ptrdiff_t j = pos_[c];
      if (j > i) {
        const double before = d_(B(i), A(i + 1)) + (j < n_ - 1 ? d_(B(j), A(j + 1)) : 0.0);
        const double after = d_(B(i), B(j)) + (j < n_ - 1 ? d_(A(i + 1), A(j + 1)) : 0.0);
        if (after < before - kGain) {
          reverse(i + 1, j);
          improved = true;
        }
      } else if (j < i) {
        const double before = d_(B(j), A(j + 1)) + d_(B(i), A(i + 1));
        const double after = d_(B(j), B(i)) + d_(A(j + 1), A(i + 1));
        if (after < before - kGain) {
          reverse(j + 1, i);
          improved = true;
        }
      }
    }
    return improved;
  }

  // Or-opt: the drawing at p taken out and put in beside a neighbour, either way round.
  bool moveAt(std::ptrdiff_t p) {
    const Visit x = tour_[static_cast<std::size_t>(p)];
    const double out =
        d_(B(p - 1), A(p)) + (p < n_ - 1 ? d_(B(p), A(p + 1)) - d_(B(p - 1), A(p + 1)) : 0.0);
    double bestGain = kGain;
    std::ptrdiff_t bestAfter = 0;
    Visit bestVisit = x;
    for (std::uint32_t c : neighboursOf(p)) {
      if (c == PointIndex::kNone) break;
      const std::ptrdiff_t q = pos_[c];
      for (std::ptrdiff_t after : {q, q - 1}) {  // put in after this place
        if (after == p || after == p - 1) continue;
        ++work_;
        for (const Visit v : {x, turned(items_, x)}) {
          const StepPoint a = entryOf(items_, v), b = exitOf(items_, v);
          const double in =
              d_(B(after), a) +
              (after < n_ - 1 ? d_(b, A(after + 1)) - d_(B(after), A(after + 1)) : 0.0);
          if (out - in > bestGain) {
            bestGain = out - in;
            bestAfter = after;
            bestVisit = v;
          }
        }
      }
    }
    if (bestGain <= kGain) return false;
    tour_[static_cast<std::size_t>(p)] = bestVisit;
    auto begin = tour_.begin();
    std::ptrdiff_t lo, hi;
    if (bestAfter > p) {  // p moves up to bestAfter
      std::rotate(begin + p, begin + p + 1, begin + bestAfter + 1);
      lo = p;
      hi = bestAfter;
    } else {  // p moves down to bestAfter + 1
      std::rotate(begin + bestAfter + 1, begin + p, begin + p + 1);
      lo = bestAfter + 1;
      hi = p;
    }
    for (std::ptrdiff_t i = lo; i <= hi; ++i)
      pos_[tour_[static_cast<std::size_t>(i)].item] = static_cast<std::uint32_t>(i);
    work_ += static_cast<std::uint64_t>(hi - lo + 1);
    return true;
  }

  // An open path turned round where it is.
  bool turnAt(std::ptrdiff_t p) {
    const Visit x = tour_[static_cast<std::size_t>(p)];
    const Visit t = turned(items_, x);
    if (t.vertex == x.vertex) return false;
    ++work_;
    const double before = d_(B(p - 1), A(p)) + (p < n_ - 1 ? d_(B(p), A(p + 1)) : 0.0);
    const StepPoint a = entryOf(items_, t), b = exitOf(items_, t);
    const double after = d_(B(p - 1), a) + (p < n_ - 1 ? d_(b, A(p + 1)) : 0.0);
    if (after >= before - kGain) return false;
    tour_[static_cast<std::size_t>(p)] = t;
    return true;
  }

  // A closed path entered at the vertex nearest the way from the one before to the one after.
  bool reenterAt(std::ptrdiff_t p) {
    Visit& x = tour_[static_cast<std::size_t>(p)];
    if (!items_.closed[x.item]) return false;
    const std::uint32_t count = countOf(items_, x.item);
    if (count < 2) return false;
    work_ += count;
    const StepPoint from = B(p - 1);
    const bool last = p == n_ - 1;
    const StepPoint to = last ? from : A(p + 1);
    auto cost = [&](std::uint32_t v) {
      const StepPoint at = items_.vertices[items_.first[x.item] + v];
      return d_(from, at) + (last ? 0.0 : d_(at, to));
    };
    double best = cost(x.vertex) - kGain;
    std::uint32_t bestVertex = x.vertex;
    for (std::uint32_t v = 0; v < count; ++v) {
      const double c = cost(v);
      if (c < best) {
        best = c;
        bestVertex = v;
      }
    }
    if (bestVertex == x.vertex) return false;
    x.vertex = bestVertex;
    return true;
  }

  const OrderItems& items_;
  std::span<const std::uint32_t> itemOf_;
  std::vector<Visit>& tour_;
  StepPoint start_;
  StepMetric d_;
  std::ptrdiff_t n_;
  std::vector<std::uint32_t> pos_;  // of each item in the tour
  std::uint32_t k_ = 0;
  std::vector<std::uint32_t> neighbours_;  // k_ for each item, kNone where there are fewer
  std::vector<std::uint32_t> startNeighbours_;
  std::size_t exactUpTo_;
  std::uint64_t budget_;
  std::uint64_t work_ = 0;
};

}  // namespace

double travelOf(const OrderItems& items, std::span<const Visit> order, StepPoint start,
                const StepMetric& metric) {
  double travel = 0.0;
  StepPoint at = start;
  for (const Visit& v : order) {
    travel += metric(at, entryOf(items, v));
    at = exitOf(items, v);
  }
  return travel;
}

namespace {

// The nearest-neighbour walk from `start`, taking the points of each item visited out of
// `index`.
std::vector<Visit> walk(const OrderItems& items, PointIndex& index,
                        std::span<const std::uint32_t> itemOf, StepPoint start) {
  std::vector<Visit> order;
  order.reserve(items.size());
  StepPoint at = start;
  while (order.size() < items.size()) {
    const std::uint32_t vertex = index.nearest(at);
    if (vertex == PointIndex::kNone) break;  // cannot be while items are left
    const std::uint32_t item = itemOf[vertex];
    const Visit v{item, vertex - items.first[item]};
    order.push_back(v);
    for (std::uint32_t i = items.first[item]; i < items.first[item + 1]; ++i) index.remove(i);
    at = exitOf(items, v);
  }
  return order;
}

}  // namespace

std::vector<Visit> nearestNeighbourOrder(const OrderItems& items, StepPoint start,
                                         const StepMetric& metric) {
  PointIndex index(items.vertices, metric, PointIndex::Queries::NEAREST_ONLY);
  return walk(items, index, itemsOfVertices(items), start);
}

std::vector<Visit> orderItems(const OrderItems& items, StepPoint start, const StepMetric& metric,
                              const OrderBudget& budget) {
  std::vector<Visit> given(items.size());
  for (std::uint32_t i = 0; i < given.size(); ++i) given[i] = {i, 0};
  if (items.size() < 2 && (items.size() == 0 || !items.closed[0])) {
    // One open path or point: only its direction to choose.
    if (items.size() == 1) {
      const Visit t = turned(items, given[0]);
      if (metric(start, entryOf(items, t)) < metric(start, entryOf(items, given[0]))) given[0] = t;
    }
    return given;
  }
  const std::vector<std::uint32_t> itemOf = itemsOfVertices(items);
  // A set beyond the improvement's full reach asks the index for no neighbours.
  PointIndex index(items.vertices, metric,
                   items.size() > budget.exactUpTo ? PointIndex::Queries::NEAREST_ONLY
                                                   : PointIndex::Queries::ALL);
  std::vector<Visit> order = walk(items, index, itemOf, start);
  // The walk took every point out; the neighbours are asked of all of them.
  Improver(items, order, index, itemOf, start, metric, budget).run();
  if (travelOf(items, given, start, metric) < travelOf(items, order, start, metric)) return given;
  return order;
}

}  // namespace drawing
