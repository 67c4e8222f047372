#include "recording_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace hpgl_test {

// Gives 100 for 100.0, 5.5 for 5.50 and 70.71 for 70.7107. The format always writes a decimal
// point, so stripping zeros stops there and never eats into the 100.
std::string formatNumber(double v) {
  // Without this a tiny negative value such as -0.001 would print as "-0" and fail to match "0".
  if (std::fabs(v) < 0.005) v = 0.0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  std::string s = buffer;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string formatPoint(hpgl::Point2 p) {
  return formatNumber(p.x) + "," + formatNumber(p.y);
}

void RecordingSink::selectPen(int pen) {
  lines.push_back("pen " + std::to_string(pen));
}

void RecordingSink::penWidth(double width) {
  lines.push_back("width " + formatNumber(width));
}

void RecordingSink::polyline(std::span<const hpgl::Point2> points) {
  std::string line = "line";
  for (const hpgl::Point2& p : points) line += " " + formatPoint(p);
  lines.push_back(line);
}

void RecordingSink::dot(hpgl::Point2 at) {
  lines.push_back("dot " + formatPoint(at));
}

void RecordingSink::newPage() {
  lines.push_back("page");
}

void RecordingSink::end() {
  lines.push_back("end");
}

void RecordingSink::warning(hpgl::InputPlace where, std::string_view message) {
  if (keepWarnings) {
    lines.push_back("warning @" + std::to_string(where.at) + ": " + std::string(message));
  }
}

Played play(std::string_view input, const hpgl::Device& device, hpgl::ReaderOptions options) {
  RecordingSink sink;
  hpgl::Reader reader(device, sink, std::move(options));
  reader.feed(input);
  Played played;
  // finish() comes before the copy, so the calls it makes, such as the closing "end", are among
  // the lines.
  played.summary = reader.finish();
  played.lines = sink.lines;
  return played;
}

// "end" is kept, so a count of these lines is one higher than the number of strokes, dots and
// pages in a finished plot.
std::vector<std::string> drawing(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    if (l.rfind("pen ", 0) == 0 || l.rfind("width ", 0) == 0 || l.rfind("warning ", 0) == 0) {
      continue;
    }
    out.push_back(l);
  }
  return out;
}

std::vector<std::string> drawn(std::string_view input, const hpgl::Device& device) {
  std::vector<std::string> out = drawing(play(input, device).lines);
  if (!out.empty() && out.back() == "end") out.pop_back();
  return out;
}

// The sign goes into the lowest bit: 5 becomes 10 and -5 becomes 11. Digits follow, lowest first,
// and the last one has a higher base so that the reader can see where the value ends. In base 64,
// 100 becomes 200 = 3 * 64 + 8, the bytes 63 + 8 = 71 and 191 + 3 = 194; in base 32 it is 6 * 32 +
// 8, the bytes 71 and 101.
std::string encodePe(long long value, bool base32) {
  unsigned long long n = value < 0 ? static_cast<unsigned long long>(-value) * 2 + 1
                                   : static_cast<unsigned long long>(value) * 2;
  const unsigned base = base32 ? 32 : 64;
  std::string s;
  for (;;) {
    const unsigned digit = static_cast<unsigned>(n % base);
    n /= base;
    if (n == 0) {
      s += static_cast<char>((base32 ? 95 : 191) + digit);
      return s;
    }
    s += static_cast<char>(63 + digit);
  }
}

std::vector<std::string> warnings(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    if (l.rfind("warning ", 0) == 0) out.push_back(l);
  }
  return out;
}

std::string listed(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += "\n    " + l;
  return s.empty() ? "\n    (nothing)" : s;
}

// EXPECT_EQ does not stop the test, so one failing row still lets the later ones run.
void expectCases(const std::vector<Case>& cases, const CaseRun& run) {
  for (const Case& c : cases) {
    const std::vector<std::string> got = run ? run(c.input) : drawn(c.input);
    EXPECT_EQ(got, c.expected) << c.name << ": " << c.input << "\n  got:" << listed(got);
  }
}

}  // namespace hpgl_test
