// One DXF object as the reader holds it: its type (the value of its 0 group) and its groups, in
// file order, and the lookups that the entity painters make. Owns its groups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "group_reader.h"
#include "transform.h"

namespace dxf {

struct Record {
  std::string type;
  std::uint64_t at = 0;  // where its 0 group is (line or byte, as GroupReader::place names it)
  std::vector<Group> groups;

  const Group* find(int code) const;
  // The first group `code` as a number, or `fallback` when there is none or it is no number.
  double real(int code, double fallback = 0.0) const;
  std::int64_t integer(int code, std::int64_t fallback = 0) const;
  std::string text(int code) const;
  bool has(int code) const { return find(code) != nullptr; }
  // The point of groups code, code + 10, code + 20 (x, y, z); z 0 when missing.
  Point3 point(int code, Point3 fallback = {}) const;
};

// A number of a group, as Record reads it (0 when it is none).
double realOf(const Group& g);
std::int64_t integerOf(const Group& g);

}  // namespace dxf
