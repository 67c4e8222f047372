// What a DXF file declares before its entities, as the painters use it: the header values,
// the layers, text styles and line types of the TABLES section, and the blocks. Names are
// looked up without regard to case, as CAD programs do. Plain data, owned by the reader.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "colour_pen.h"
#include "object_record.h"

namespace dxf {

// Lineweight codes (group 370): hundredths of a millimetre, or these.
inline constexpr int kWeightByLayer = -1;
inline constexpr int kWeightByBlock = -2;
inline constexpr int kWeightDefault = -3;

struct Layer {
  Colour colour;
  bool off = false;
  bool frozen = false;
  bool noPlot = false;
  int lineweight = kWeightDefault;
  std::string linetype;
};

struct TextStyle {
  double height = 0.0;  // 0: each text gives its own
  double widthFactor = 1.0;
  double obliqueDegrees = 0.0;
};

// A dash pattern: element lengths in drawing units (positive dash, negative gap, 0 a dot).
struct LineType {
  std::vector<double> elements;
  double total = 0.0;
};

// A paper-space layout's view of model space (a VIEWPORT entity), in drawing units.
struct Viewport {
  Point3 paperCentre;  // of the viewport on the layout
  double width = 0.0;
  double height = 0.0;
  Point3 viewCentre;        // the point of model space at its centre (view target + view centre)
  double viewHeight = 0.0;  // of model space that the viewport's height shows
  double twistRadians = 0.0;
};

// A paper-space layout: its name and the block that holds its entities ("*PAPER_SPACE" for the
// active layout, whose entities are in the ENTITIES section).
struct LayoutName {
  std::string name;
  std::string blockKey;
};

struct Block {
  std::string name;
  Point3 base;
  std::uint64_t at = 0;
  std::vector<Record> entities;
};

struct DrawingTables {
  std::map<std::string, Layer> layers;
  std::map<std::string, TextStyle> styles;
  std::map<std::string, LineType> lineTypes;
  std::map<std::string, Block> blocks;
  // BLOCK_RECORD handles (upper case) to block names, for the layouts.
  std::map<std::string, std::string> blockRecords;
  // LAYOUT objects: name and block record handle.
  std::vector<std::pair<std::string, std::string>> layoutObjects;
  // The viewports of each paper-space block (by table key), in file order.
  std::map<std::string, std::vector<Viewport>> viewports;
  bool paperEntities = false;  // the ENTITIES section holds paper-space entities

  std::string version;  // $ACADVER, "AC1009" ...
  int insunits = 0;
  int measurement = -1;
  double ltscale = 1.0;
  double celtscale = 1.0;
  int codepage = 1252;  // $DWGCODEPAGE, for files before R2007
  // Plotter units per drawing unit, at true size.
  double unitScale = 40.0;

  bool utf8() const { return version >= "AC1021"; }
  // The code page that text is in: 0 for UTF-8 (R2007 and later), else $DWGCODEPAGE's.
  int textCodePage() const { return utf8() ? 0 : codepage; }
  const Layer* layer(std::string_view name) const;
  const Block* block(std::string_view name) const;
  const TextStyle* style(std::string_view name) const;
  const LineType* lineType(std::string_view name) const;
  // The paper-space layouts, in file order ("Layout1" for a file with paper space but no
  // LAYOUT objects, as R12 files are).
  std::vector<LayoutName> layouts() const;
};

// Viewports held for one layout at most; more are not drawn.
inline constexpr std::size_t kMaxViewports = 64;

// Upper case of ASCII letters, for table keys.
std::string tableKey(std::string_view name);

}  // namespace dxf
