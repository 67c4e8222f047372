// The parts of the path ordering: the spatial index against a search of every point, the
// chains of paths whose ends meet, and the order itself on small fixtures and random sets.
#include "path_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "path_join.h"
#include "point_index.h"
#include "radix_sort.h"

namespace {

using drawing::StepPoint;

std::vector<StepPoint> randomPoints(std::mt19937& random, std::size_t n, std::int32_t range) {
  std::vector<StepPoint> points(n);
  for (StepPoint& p : points) {
    p = {static_cast<std::int32_t>(random() % range), static_cast<std::int32_t>(random() % range)};
  }
  return points;
}

TEST(PointIndex, NearestAsASearchOfEveryPointWhilePointsGo) {
  std::mt19937 random(7);
  using Queries = drawing::PointIndex::Queries;
  for (const auto& [n, range, stepY, queries] : {std::tuple{1u, 10, 1.0, Queries::ALL},
                                                 {50u, 10, 1.0, Queries::ALL},
                                                 {2000u, 100000, 1.0, Queries::ALL},
                                                 {500u, 300, 2.5, Queries::ALL},
                                                 {1u, 10, 1.0, Queries::NEAREST_ONLY},
                                                 {50u, 10, 1.0, Queries::NEAREST_ONLY},
                                                 {2000u, 100000, 1.0, Queries::NEAREST_ONLY},
                                                 {500u, 300, 2.5, Queries::NEAREST_ONLY},
                                                 {3000u, 40, 0.5, Queries::NEAREST_ONLY}}) {
    const std::vector<StepPoint> points = randomPoints(random, n, range);
    const drawing::StepMetric metric{1.0, stepY};
    drawing::PointIndex index(points, metric, queries);
    std::vector<bool> gone(n);
    for (std::size_t left = n; left > 0; --left) {
      const StepPoint q{static_cast<std::int32_t>(random() % range) - range / 4,
                        static_cast<std::int32_t>(random() % range)};
      double best = std::numeric_limits<double>::infinity();
      std::uint32_t first = 0;  // of the nearest, the lowest number
      for (std::uint32_t i = 0; i < n; ++i) {
        if (!gone[i] && metric.squared(q, points[i]) < best) {
          best = metric.squared(q, points[i]);
          first = i;
        }
      }
      const std::uint32_t found = index.nearest(q);
      ASSERT_LT(found, n) << n << " points, " << left << " left";
      ASSERT_FALSE(gone[found]) << "a removed point found";
      ASSERT_EQ(metric.squared(q, points[found]), best) << n << " points, " << left << " left";
      ASSERT_EQ(found, first) << n << " points, " << left << " left: not the lowest number";
      // Take out the point found, or another one.
      const std::uint32_t out = random() % 2 ? found : static_cast<std::uint32_t>(random() % n);
      index.remove(out);
      if (!gone[out]) {
        gone[out] = true;
      } else {
        ++left;  // removing twice changes nothing
      }
      ASSERT_EQ(index.live(), left - 1);
    }
    EXPECT_EQ(index.nearest({0, 0}), drawing::PointIndex::kNone);

    std::vector<std::uint32_t> near;
    index.nearestAll({range / 2, range / 2}, 5, near);
    std::vector<double> all;
    for (const StepPoint& p : points) all.push_back(metric.squared({range / 2, range / 2}, p));
    std::sort(all.begin(), all.end());
    ASSERT_EQ(near.size(), std::min<std::size_t>(5, n));
    for (std::size_t i = 0; i < near.size(); ++i) {
      EXPECT_EQ(metric.squared({range / 2, range / 2}, points[near[i]]), all[i]) << i;
    }
  }
}

TEST(RadixSort, AsAStableSortOfTheKeys) {
  std::mt19937_64 random(11);
  for (const auto& [name, n, bits, few] : {std::tuple{"no key bits", 300u, 0u, false},
                                           {"one digit", 1000u, 11u, false},
                                           {"a digit and a bit", 1000u, 12u, false},
                                           {"33 bits, many equal", 5000u, 33u, true},
                                           {"64 bits", 5000u, 64u, false},
                                           {"64 bits, many equal", 5000u, 64u, true}}) {
    std::vector<drawing::KeyedValue> items(n);
    const std::uint64_t mask = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    for (std::uint32_t i = 0; i < n; ++i) {
      // Many equal keys: a few values, spread over the high and low bits.
      const std::uint64_t key = few ? (random() % 5) * 0x9E3779B97F4A7C15ull : random();
      items[i] = {key & mask, i};
    }
    std::vector<drawing::KeyedValue> want = items;
    std::stable_sort(want.begin(), want.end(),
                     [](const auto& a, const auto& b) { return a.key < b.key; });
    drawing::radixSortByKey(items, bits);
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_EQ(items[i].key, want[i].key) << name << " at " << i;
      ASSERT_EQ(items[i].value, want[i].value) << name << " at " << i;
    }
  }
}

struct JoinCase {
  const char* name;
  std::vector<drawing::JoinablePath> paths;
  std::vector<std::vector<std::uint32_t>> chains;  // path << 1 | reversed
};

TEST(JoinPaths, Chains) {
  const JoinCase cases[] = {
      {"end to start", {{{0, 0}, {5, 0}}, {{5, 0}, {9, 9}}}, {{0, 2}}},
      {"end to end: the second turned round", {{{0, 0}, {5, 0}}, {{9, 9}, {5, 0}}}, {{0, 3}}},
      {"start to start: one of them turned round", {{{0, 0}, {5, 0}}, {{0, 0}, {9, 9}}}, {{3, 0}}},
      {"a step apart: not joined", {{{0, 0}, {5, 0}}, {{6, 0}, {9, 9}}}, {{0}, {2}}},
      {"other widths: not joined", {{{0, 0}, {5, 0}, 1}, {{5, 0}, {9, 9}, 2}}, {{0}, {2}}},
      {"a path that joins nothing stays alone",
       {{{0, 0}, {5, 0}}, {{5, 0}, {5, 0}, 0, false}, {{5, 0}, {9, 9}}},
       {{0, 4}, {2}}},
      {"four lines of a square: one chain, never a ring",
       {{{0, 0}, {5, 0}}, {{5, 5}, {0, 5}}, {{5, 0}, {5, 5}}, {{0, 5}, {0, 0}}},
       {{2, 6, 0, 4}}},
      {"three ends at a step: two joined, one left",
       {{{0, 0}, {5, 0}}, {{5, 0}, {9, 0}}, {{5, 0}, {5, 9}}},
       {{0, 2}, {4}}},
      {"ends across all the steps there are, of two widths",
       {{{INT32_MIN, INT32_MIN}, {5, 0}, 1},
        {{5, 0}, {INT32_MAX, INT32_MAX}, 1},
        {{5, 0}, {7, 7}, 2}},
       {{0, 2}, {4}}},
  };
  for (const JoinCase& c : cases) {
    const drawing::Chains chains = drawing::joinPaths(c.paths);
    std::vector<std::vector<std::uint32_t>> got;
    for (std::size_t i = 0; i < chains.size(); ++i) {
      got.emplace_back(chains.links.begin() + chains.first[i],
                       chains.links.begin() + chains.first[i + 1]);
    }
    std::string text;
    for (const auto& chain : got) {
      text += " [";
      for (std::uint32_t link : chain) text += " " + std::to_string(link);
      text += " ]";
    }
    EXPECT_TRUE(got == c.chains) << c.name << ": got" << text;
  }
}

TEST(JoinPaths, ManyWidths) {
  // Pairs of paths of one width each that meet, the widths given high to low.
  for (std::uint32_t widths : {3u, 64u, 65u, 200u}) {
    std::vector<drawing::JoinablePath> paths;
    for (std::uint32_t k = 0; k < widths; ++k) {
      const std::int32_t x = static_cast<std::int32_t>(k) * 10;
      paths.push_back({{x, 0}, {x + 5, 0}, 1000u - k});
      paths.push_back({{x + 5, 0}, {x + 5, 9}, 1000u - k});
      paths.push_back({{x + 5, 0}, {x + 9, 9}, 2000u + k});  // at the same step, another width
    }
    const drawing::Chains chains = drawing::joinPaths(paths);
    ASSERT_EQ(chains.size(), 2u * widths) << widths << " widths";
    for (std::uint32_t k = 0; k < widths; ++k) {
      const std::vector<std::uint32_t> pair(chains.links.begin() + chains.first[2 * k],
                                            chains.links.begin() + chains.first[2 * k + 1]);
      EXPECT_EQ(pair, (std::vector<std::uint32_t>{(3 * k) << 1, (3 * k + 1) << 1}))
          << widths << " widths, pair " << k;
    }
  }
}

// Every item once, at a vertex it has.
void expectEveryItemOnce(const drawing::OrderItems& items, const std::vector<drawing::Visit>& order,
                         const std::string& what) {
  ASSERT_EQ(order.size(), items.size()) << what;
  std::vector<bool> seen(items.size());
  for (const drawing::Visit& v : order) {
    ASSERT_LT(v.item, items.size()) << what;
    EXPECT_FALSE(seen[v.item]) << what << ": item " << v.item << " twice";
    seen[v.item] = true;
    EXPECT_LT(v.vertex, items.first[v.item + 1] - items.first[v.item]) << what;
  }
}

TEST(OrderItems, SmallSets) {
  const drawing::StepMetric metric;
  {
    // Three segments out of order, one turned: drawn outwards from the origin.
    drawing::OrderItems items;
    items.addOpen({30, 0}, {35, 0});
    items.addOpen({15, 0}, {10, 0});
    items.addOpen({20, 0}, {25, 0});
    const auto order = drawing::orderItems(items, {0, 0}, metric);
    expectEveryItemOnce(items, order, "segments");
    EXPECT_DOUBLE_EQ(drawing::travelOf(items, order, {0, 0}, metric), 20);
    EXPECT_EQ(order[0].item, 1u);
    EXPECT_EQ(order[0].vertex, 1u);  // entered at its end, (10, 0)
  }
  {
    // A closed path entered at the vertex nearest the start, and left there.
    drawing::OrderItems items;
    const StepPoint ring[] = {{100, 100}, {50, 100}, {50, 50}, {100, 50}};
    items.addClosed(ring);
    items.addPoint({40, 40});
    const auto order = drawing::orderItems(items, {0, 0}, metric);
    expectEveryItemOnce(items, order, "ring");
    EXPECT_EQ(order[0].item, 1u);
    EXPECT_EQ(order[1].vertex, 2u);
  }
  {
    // Nothing, and one point.
    drawing::OrderItems none;
    EXPECT_TRUE(drawing::orderItems(none, {0, 0}, metric).empty());
    drawing::OrderItems one;
    one.addOpen({9, 0}, {1, 0});
    const auto order = drawing::orderItems(one, {0, 0}, metric);
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0].vertex, 1u);
  }
}

// The greedy leaves stragglers that the improvement picks up: on random sets the improved order
// is never longer than the nearest-neighbour walk nor than the given order, and over them all
// clearly shorter than the walk.
TEST(OrderItems, RandomSetsImproveOnTheNearestNeighbourWalk) {
  std::mt19937 random(11);
  const drawing::StepMetric metric{1.0, 1.0};
  double walks = 0, improved = 0;
  for (int set = 0; set < 40; ++set) {
    drawing::OrderItems items;
    const std::size_t n = 1 + random() % 400;
    for (std::size_t i = 0; i < n; ++i) {
      const std::vector<StepPoint> p = randomPoints(random, 4, 1000);
      switch (random() % 3) {
        case 0:
          items.addPoint(p[0]);
          break;
        case 1:
          items.addOpen(p[0], p[1]);
          break;
        default:
          items.addClosed(p);
      }
    }
    const std::string what = "set " + std::to_string(set);
    const auto walk = drawing::nearestNeighbourOrder(items, {0, 0}, metric);
    const auto order = drawing::orderItems(items, {0, 0}, metric);
    // As a set too large for neighbours is improved: turns and new entries only.
    drawing::OrderBudget large;
    large.exactUpTo = 0;
    const auto largeOrder = drawing::orderItems(items, {0, 0}, metric, large);
    expectEveryItemOnce(items, walk, what);
    expectEveryItemOnce(items, order, what);
    expectEveryItemOnce(items, largeOrder, what);
    std::vector<drawing::Visit> given;
    for (std::uint32_t i = 0; i < n; ++i) given.push_back({i, 0});
    const double walkTravel = drawing::travelOf(items, walk, {0, 0}, metric);
    const double travel = drawing::travelOf(items, order, {0, 0}, metric);
    EXPECT_LE(travel, walkTravel + 1e-6) << what;
    EXPECT_LE(drawing::travelOf(items, largeOrder, {0, 0}, metric), walkTravel + 1e-6) << what;
    EXPECT_LE(travel, drawing::travelOf(items, given, {0, 0}, metric) + 1e-6) << what;
    walks += walkTravel;
    improved += travel;
  }
  EXPECT_LT(improved, 0.92 * walks) << improved << " against the walk's " << walks;
}

}  // namespace
