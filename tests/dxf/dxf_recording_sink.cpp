#include "dxf_recording_sink.h"

#include <cmath>
#include <cstdio>

namespace dxf_test {

namespace {
std::string number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", std::fabs(v) < 0.005 ? 0.0 : v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}
}  // namespace

std::string formatPoint(drawing::Point2 p) {
  return number(p.x) + "," + number(p.y);
}

void RecordingSink::selectPen(int pen) {
  lines.push_back("pen " + std::to_string(pen));
}
void RecordingSink::penWidth(double width) {
  lines.push_back("width " + number(width));
}
void RecordingSink::polyline(std::span<const drawing::Point2> points) {
  std::string line = "line";
  for (const drawing::Point2& p : points) line += " " + formatPoint(p);
  lines.push_back(line);
  paths.emplace_back(points.begin(), points.end());
}
void RecordingSink::dot(drawing::Point2 at) {
  lines.push_back("dot " + formatPoint(at));
}
void RecordingSink::newPage() {
  lines.push_back("page");
}
void RecordingSink::end() {
  lines.push_back("end");
}
void RecordingSink::warning(drawing::InputPlace where, std::string_view message) {
  lines.push_back("warning " + where.text() + ": " + std::string(message));
}

std::string groups(const std::vector<std::pair<int, std::string>>& pairs) {
  std::string out;
  for (const auto& [code, value] : pairs) {
    char c[16];
    std::snprintf(c, sizeof c, "%3d\n", code);
    out += c + value + "\n";
  }
  return out;
}

std::string drawingFile(std::string_view entities, std::string_view blocks,
                        std::string_view tables) {
  std::string out =
      groups({{0, "SECTION"}, {2, "HEADER"}, {9, "$INSUNITS"}, {70, "4"}, {0, "ENDSEC"}});
  if (!tables.empty()) {
    out += groups({{0, "SECTION"}, {2, "TABLES"}}) + std::string(tables) + groups({{0, "ENDSEC"}});
  }
  if (!blocks.empty()) {
    out += groups({{0, "SECTION"}, {2, "BLOCKS"}}) + std::string(blocks) + groups({{0, "ENDSEC"}});
  }
  out += groups({{0, "SECTION"}, {2, "ENTITIES"}}) + std::string(entities) +
         groups({{0, "ENDSEC"}, {0, "EOF"}});
  return out;
}

Played play(std::string_view input, dxf::ReaderOptions options, std::size_t piece) {
  RecordingSink sink;
  dxf::Reader reader(sink, options);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
  if (piece == 0) piece = input.size() + 1;
  for (std::size_t at = 0; at < input.size(); at += piece) {
    reader.feed({bytes + at, std::min(piece, input.size() - at)});
  }
  reader.finish();
  return {sink.lines,
          sink.paths,
          reader.counts(),
          reader.tally(),
          reader.heldDrawing(),
          reader.tables().layouts(),
          reader.tables().viewports};
}

std::vector<std::string> drawing(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    if (l.rfind("line", 0) == 0 || l.rfind("dot", 0) == 0) out.push_back(l);
  }
  return out;
}

std::vector<std::string> warnings(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    if (l.rfind("warning", 0) == 0) out.push_back(l);
  }
  return out;
}

std::string listed(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "  " + l + "\n";
  return out;
}

}  // namespace dxf_test
