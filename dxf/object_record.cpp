#include "object_record.h"

namespace dxf {

const Group* Record::find(int code) const {
  for (const Group& g : groups) {
    if (g.code == code) return &g;
  }
  return nullptr;
}

double Record::real(int code, double fallback) const {
  const Group* g = find(code);
  double v = 0.0;
  return g != nullptr && g->real(v) ? v : fallback;
}

std::int64_t Record::integer(int code, std::int64_t fallback) const {
  const Group* g = find(code);
  std::int64_t v = 0;
  return g != nullptr && g->integer(v) ? v : fallback;
}

std::string Record::text(int code) const {
  const Group* g = find(code);
  return g != nullptr ? g->text : std::string();
}

Point3 Record::point(int code, Point3 fallback) const {
  // The first group of each of the three codes, in one pass.
  const Group* axis[3] = {nullptr, nullptr, nullptr};
  for (const Group& g : groups) {
    const int i = g.code == code ? 0 : g.code == code + 10 ? 1 : g.code == code + 20 ? 2 : -1;
    if (i >= 0 && axis[i] == nullptr) axis[i] = &g;
  }
  if (axis[0] == nullptr && axis[1] == nullptr) return fallback;
  double v[3] = {fallback.x, fallback.y, fallback.z};
  for (int i = 0; i < 3; ++i) {
    double d = 0.0;
    if (axis[i] != nullptr && axis[i]->real(d)) v[i] = d;
  }
  return {v[0], v[1], v[2]};
}

double realOf(const Group& g) {
  double v = 0.0;
  return g.real(v) ? v : 0.0;
}

std::int64_t integerOf(const Group& g) {
  std::int64_t v = 0;
  return g.integer(v) ? v : 0;
}

}  // namespace dxf
