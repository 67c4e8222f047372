#include "drawing_tables.h"

namespace dxf {

std::string tableKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

namespace {
template <typename T>
const T* lookup(const std::map<std::string, T>& table, std::string_view name) {
  const auto it = table.find(tableKey(name));
  return it == table.end() ? nullptr : &it->second;
}
}  // namespace

const Layer* DrawingTables::layer(std::string_view name) const {
  return lookup(layers, name);
}
const Block* DrawingTables::block(std::string_view name) const {
  return lookup(blocks, name);
}
const TextStyle* DrawingTables::style(std::string_view name) const {
  return lookup(styles, name);
}
const LineType* DrawingTables::lineType(std::string_view name) const {
  return lookup(lineTypes, name);
}

std::vector<LayoutName> DrawingTables::layouts() const {
  std::vector<LayoutName> out;
  for (const auto& [name, handle] : layoutObjects) {
    const auto it = blockRecords.find(tableKey(handle));
    if (it == blockRecords.end()) continue;
    const std::string key = tableKey(it->second);
    if (key == "*MODEL_SPACE") continue;
    out.push_back({name, key});
  }
  if (out.empty() && (paperEntities || viewports.count("*PAPER_SPACE") != 0)) {
    out.push_back({"Layout1", "*PAPER_SPACE"});
  }
  return out;
}

}  // namespace dxf
