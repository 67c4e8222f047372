// The travel aims of --reorder, checked on imported journals: travel_check PLAIN REORDERED ...
// (pairs of journals of the same drawing, imported without and with --reorder).
//
// For each pair it measures the pen-up travel of the reordered journal as its calls move the
// pen, and computes, with a reference of its own, what the plain greedy order gives on the
// plain journal's strokes: on each page and for each pen in the order of first use, from the
// sheet's origin, always the nearest stroke next, entered at whichever end is nearer. The
// reordered travel must be at most the greedy's on every drawing and at most 0.9 of the
// greedy's total over all of them. Prints a row for each drawing; exits 1 when an aim fails,
// 2 on a journal it cannot read.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct P {
  long long x = 0, y = 0;
};
bool operator==(P a, P b) {
  return a.x == b.x && a.y == b.y;
}

struct Stroke {
  std::vector<P> points;  // one point: a dot
};
struct PenStrokes {
  int pen = 0;
  std::vector<Stroke> strokes;
};
struct Page {
  std::vector<PenStrokes> pens;  // in order of first use
};
struct Journal {
  double stepX = 1, stepY = 1;
  std::vector<Page> pages;
  double travel = 0;  // pen-up, as its calls move the pen
};

double distance(const Journal& j, P a, P b) {
  return std::hypot(static_cast<double>(a.x - b.x) * j.stepX,
                    static_cast<double>(a.y - b.y) * j.stepY);
}

std::vector<P> pointsOf(std::istringstream& words) {
  std::vector<P> points;
  std::string w;
  while (words >> w) {
    P p;
    if (std::sscanf(w.c_str(), "%lld,%lld", &p.x, &p.y) == 2) points.push_back(p);
  }
  return points;
}

bool readJournal(const std::string& path, Journal& j) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  Stroke* open = nullptr;  // the stroke the pen is down on
  PenStrokes* pen = nullptr;
  P at;
  auto penFor = [&](int number) -> PenStrokes* {
    Page& page = j.pages.back();
    for (PenStrokes& p : page.pens) {
      if (p.pen == number) return &p;
    }
    page.pens.push_back({number, {}});
    return &page.pens.back();
  };
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word[0] == '#') continue;
    if (word == "set") {
      std::string field;
      double value = 0;
      words >> field >> value;
      if (field == "stepSizeX") j.stepX = value;
      if (field == "stepSizeY") j.stepY = value;
    } else if (word == "beginPlot") {
      j.pages.emplace_back();
      pen = penFor(1);
      open = nullptr;
      at = {};
    } else if (word == "selectPen") {
      int number = 0;
      words >> number;
      pen = penFor(number);
      open = nullptr;
    } else if (word == "penUp?" || word == "penUp" || word == "endPlot") {
      open = nullptr;
    } else if (word == "moveTo?" || word == "moveTo") {
      const std::vector<P> p = pointsOf(words);
      if (p.size() != 1) return false;
      j.travel += distance(j, at, p[0]);
      at = p[0];
      open = nullptr;
    } else if (word == "drawLineString") {
      const std::vector<P> p = pointsOf(words);
      if (p.empty() || pen == nullptr) return false;
      if (open == nullptr || !(open->points.back() == p[0])) {
        j.travel += distance(j, at, p[0]);
        pen->strokes.push_back({{p[0]}});
        open = &pen->strokes.back();
      }
      open->points.insert(open->points.end(), p.begin() + 1, p.end());
      at = p.back();
    } else if (word == "drawPoints") {
      if (pen == nullptr) return false;
      for (P p : pointsOf(words)) {
        j.travel += distance(j, at, p);
        pen->strokes.push_back({{p}});
        at = p;
      }
      open = nullptr;
    }
  }
  // Pens that drew nothing take no part.
  return true;
}

// The reference: the plain greedy order, its travel from the origin of each page.
double greedyTravel(const Journal& j) {
  double travel = 0;
  for (const Page& page : j.pages) {
    P at;
    for (const PenStrokes& pen : page.pens) {
      std::vector<bool> done(pen.strokes.size());
      for (std::size_t n = 0; n < pen.strokes.size(); ++n) {
        double best = std::numeric_limits<double>::infinity();
        std::size_t pick = 0;
        bool reversed = false;
        for (std::size_t i = 0; i < pen.strokes.size(); ++i) {
          if (done[i]) continue;
          const double a = distance(j, at, pen.strokes[i].points.front());
          const double b = distance(j, at, pen.strokes[i].points.back());
          if (a < best) best = a, pick = i, reversed = false;
          if (b < best) best = b, pick = i, reversed = true;
        }
        done[pick] = true;
        travel += best;
        at = reversed ? pen.strokes[pick].points.front() : pen.strokes[pick].points.back();
      }
    }
  }
  return travel;
}

}  // namespace

int main(int argc, char** argv) {
  // --each: the drawings are a few of the public ones, so only the aim on each one holds.
  const bool eachOnly = argc > 1 && std::string(argv[1]) == "--each";
  if (eachOnly) {
    --argc;
    ++argv;
  }
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: travel_check [--each] PLAIN REORDERED [PLAIN REORDERED ...]\n");
    return 2;
  }
  bool ok = true;
  double fileTotal = 0, greedyTotal = 0, oursTotal = 0;
  std::printf("%-40s %10s %10s %10s %7s\n", "drawing (pen-up travel, m)", "file", "greedy",
              "reorder", "ratio");
  for (int a = 1; a + 1 < argc; a += 2) {
    Journal plain, ours;
    if (!readJournal(argv[a], plain) || !readJournal(argv[a + 1], ours)) {
      std::fprintf(stderr, "cannot read %s or %s\n", argv[a], argv[a + 1]);
      return 2;
    }
    // Lengths are in the unit of the journal's step sizes: millimetres on the default device.
    const double metre = 1e-3;
    const double greedy = greedyTravel(plain);
    const double ratio = greedy > 0 ? ours.travel / greedy : 1.0;
    std::string name = argv[a];
    name = name.substr(name.find_last_of("/\\") + 1);
    name = name.substr(0, name.find(".plain."));
    std::printf("%-40s %10.3f %10.3f %10.3f %7.3f\n", name.c_str(), plain.travel * metre,
                greedy * metre, ours.travel * metre, ratio);
    // Half a step over all the drawing is rounding, not travel.
    if (ours.travel > greedy + 0.5) {
      std::printf("  FAILED: more travel than the plain greedy order\n");
      ok = false;
    }
    fileTotal += plain.travel * metre;
    greedyTotal += greedy * metre;
    oursTotal += ours.travel * metre;
  }
  const double ratio = greedyTotal > 0 ? oursTotal / greedyTotal : 1.0;
  std::printf("%-40s %10.3f %10.3f %10.3f %7.3f\n", "all", fileTotal, greedyTotal, oursTotal,
              ratio);
  if (!eachOnly && ratio > 0.9) {
    std::printf("FAILED: over all the drawings more than 0.9 of the greedy's travel\n");
    ok = false;
  }
  std::printf(ok ? "travel aims hold\n" : "travel aims fail\n");
  return ok ? 0 : 1;
}
