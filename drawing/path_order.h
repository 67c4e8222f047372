// The order of a pen's drawings that shortens the pen's travel between them: a nearest-neighbour
// walk over a spatial index from where the pen is, improved by local moves (reversing a run of
// the order, moving one drawing elsewhere, turning one round, entering a closed one at a better
// vertex) within a work budget. Pure: positions in device steps in, an order out.
//
// What is ordered ("items"), each drawn without lifting the pen in between:
// - a point (a dot, or a path that lands on one step): entered and left at its one vertex;
// - an open path: two vertices, its start and its end; entered at either, left at the other;
// - a closed path (its ends on the same step): all its vertices, any of which may be where it
//   is entered and left.
// The travel of an order is the sum of the distances from where the pen is (`start`, then the
// vertex the item before was left at) to the vertex each item is entered at; nothing is added
// for a return.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "step_metric.h"

namespace drawing {

struct OrderItems {
  std::vector<StepPoint> vertices;
  std::vector<std::uint32_t> first{0};  // item i's vertices: first[i] up to first[i + 1]
  std::vector<std::uint8_t> closed;     // of each item

  std::size_t size() const { return closed.size(); }
  void addPoint(StepPoint at);
  void addOpen(StepPoint start, StepPoint end);
  // At least one vertex; the last is not a repeat of the first.
  void addClosed(std::span<const StepPoint> ring);
};

// Item `item` entered at its vertex `vertex` (0 to its count - 1): an open path with 0 runs
// from its start, with 1 from its end.
struct Visit {
  std::uint32_t item = 0;
  std::uint32_t vertex = 0;
};

struct OrderBudget {
  // Work units for the improvement, per item (one unit: a move weighed, or a drawing moved or
  // turned round in the order); bounds the time to about that many steps per item.
  std::uint32_t workPerItem = 48;
  // Neighbours that the improvement weighs for each item.
  std::uint32_t neighbours = 8;
};

// The vertex an item is entered at, and the one it is left at.
StepPoint entryOf(const OrderItems& items, Visit v);
StepPoint exitOf(const OrderItems& items, Visit v);

// The travel of visiting `order` from `start`, in plotter units.
double travelOf(const OrderItems& items, std::span<const Visit> order, StepPoint start,
                const StepMetric& metric);

// Every item once, in the order and at the entry that shorten the travel from `start`; never
// longer than the items in their given order, each entered at vertex 0. Deterministic.
std::vector<Visit> orderItems(const OrderItems& items, StepPoint start, const StepMetric& metric,
                              const OrderBudget& budget = {});

// The nearest-neighbour walk alone (what orderItems improves on).
std::vector<Visit> nearestNeighbourOrder(const OrderItems& items, StepPoint start,
                                         const StepMetric& metric);

}  // namespace drawing
