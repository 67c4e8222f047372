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
  if (!has(code) && !has(code + 10)) return fallback;
  return {real(code, fallback.x), real(code + 10, fallback.y), real(code + 20, fallback.z)};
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
