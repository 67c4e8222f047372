// The entities of a DXF drawing as strokes: each entity record, resolved against the tables
// (layer, colour, lineweight, block), cut into chords and sent to the StrokeOutput. Block
// inserts are drawn from the blocks kept in the tables, nested, with their own transform,
// bounded in depth (kMaxInsertDepth), in total (kMaxBlockEntities) and in array size
// (kMaxArrayCells); a block that inserts itself, directly or through others, is drawn once
// and warned about.
//
// Entities come one record at a time, in file order, through a Stream: POLYLINE with its
// VERTEX records and SEQEND, and INSERT with its ATTRIBs, are sequences that the stream holds
// until they end. Memory: the vertices of one polyline at most (kMaxVertices).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dash_pattern.h"
#include "drawing_tables.h"
#include "stroke_output.h"
#include "text_strokes.h"

namespace dxf {

inline constexpr int kMaxInsertDepth = 32;
inline constexpr std::uint64_t kMaxBlockEntities = 4'000'000;
inline constexpr std::uint64_t kMaxArrayCells = 100'000;
inline constexpr std::size_t kMaxVertices = 1'000'000;

struct PaintOptions {
  drawing::PenMapping pens = drawing::PenMapping::BY_COLOUR;
  // Chords stay within this distance of their curve, in plotter units of the reader.
  double tolerance = 1.0;
  // Paper units per reader unit, as the drawing will be placed (so that fills are a pen's width
  // apart on paper).
  double placementScale = 1.0;
  // A reading that measures the drawing's extent only: curves coarser (within a fraction of
  // their radius), fills as their outlines.
  bool measuring = false;
  // Entities drawn from blocks, in all inserts together, at most.
  std::uint64_t maxBlockEntities = kMaxBlockEntities;
};

// What was drawn and skipped, by entity type, for the summary line.
struct PaintCounts {
  std::map<std::string, std::uint64_t> drawn;
  std::map<std::string, std::uint64_t> skipped;  // never drawn (solids, images, OLE frames...)
  std::uint64_t hidden = 0;                      // on layers off, frozen or not plotted
  std::uint64_t paperSpace = 0;                  // in paper space, while model space is drawn
  std::uint64_t missingGlyphs = 0;
};

// Where an entity is drawn from: its transform to plotter units and what BYBLOCK means.
struct PaintContext {
  Affine toPlotter;
  Colour byBlock;
  int byBlockWeight = kWeightDefault;
  std::string byBlockLineType;  // the insert's line type, for BYBLOCK
  std::string layer;            // the insert's layer, for entities of a block on layer 0
  bool inBlock = false;
  int depth = 0;
  // Which space's entities are drawn at the top level: model space (group 67 absent or 0), or
  // a paper-space layout (67 is 1); both for the contents of a layout's own block.
  bool paperSpace = false;
  bool anySpace = false;
};

class EntityPainter {
 public:
  using Warn = std::function<void(std::uint64_t at, const std::string& message)>;

  // All references must outlive the painter.
  EntityPainter(const DrawingTables& tables, StrokeOutput& out, const PaintOptions& options,
                PaintCounts& counts, Warn warn);

  // The entities at one level (model space, or the contents of one insert), in file order.
  class Stream {
   public:
    Stream(EntityPainter& painter, const PaintContext& context)
        : painter_(painter), context_(context) {}
    void record(const Record& r);
    // The end of the level: a sequence left open is drawn (and warned about).
    void finish();

   private:
    friend class EntityPainter;
    EntityPainter& painter_;
    const PaintContext& context_;
    enum class Open { NONE, POLYLINE, ATTRIBS } open_ = Open::NONE;
    Record polyline_;
    std::vector<Affine> attribPlaces_;  // of an array insert's ATTRIBs: one for each cell
    // The open polyline's vertices: the first vertexCount_ (the records after them are kept
    // for their storage, so that the next polyline's vertices are copied into it).
    std::vector<Record> vertices_;
    std::size_t vertexCount_ = 0;
    bool verticesCut_ = false;
  };

 private:
  struct Style {
    int pen = 7;
    double width = 0.0;
    bool visible = true;
  };
  Style styleOf(const Record& r, const PaintContext& c, Colour* colour = nullptr,
                int* weight = nullptr, std::string* layer = nullptr) const;
  // The name of the line type that `r` is drawn in (BYLAYER and BYBLOCK resolved).
  std::string lineTypeOf(const Record& r, const PaintContext& c) const;
  // Sets the dash pattern of the entity about to be drawn, in plotter units.
  void setDashes(const Record& r, const PaintContext& c);
  void entity(const Record& r, const PaintContext& c);
  void polyline(const Record& head, std::span<const Record> vertices, const PaintContext& c);
  void insert(const Record& r, const PaintContext& c);
  // Where an insert's ATTRIBs go (drawn at the first cell of an array): one transform for each
  // cell of the array.
  std::vector<Affine> cellPlaces(const Record& r, const PaintContext& c) const;
  void drawBlock(const Block& b, const Affine& place, const Record& r, const PaintContext& c);
  void hatch(const Record& r, const PaintContext& c, const Style& s);
  void text(const Record& r, const PaintContext& c);
  void mtext(const Record& r, const PaintContext& c);
  // MULTILEADER: its leader lines with their doglegs and its text, from the context data.
  void mleader(const Record& r, const PaintContext& c);
  void lwpolyline(const Record& r, const PaintContext& c, const Style& s);

  // Sends a path of points in entity coordinates through `m`.
  void path(const std::vector<Point3>& points, const Affine& m, bool closed = false);
  // A filled polygon (loops in entity coordinates through `m`), with its outline when asked.
  void fill(const std::vector<std::vector<Point3>>& loops, const Affine& m, double width,
            bool outline);
  double paperScale(const Affine& m) const;
  // A measuring reading: whether the box lo..hi (entity coordinates, the entity drawn within
  // it) seen through `m` lies inside the ink measured so far, by a margin, so that drawing the
  // entity cannot change the extent (and it need not be drawn). False when not measuring.
  bool insideMeasured(Point3 lo, Point3 hi, const Affine& m) const;
  // The strokes of a text through `m` (a measuring reading: none when they are all inside the
  // extent so far).
  void drawStrokes(const StrokeList& strokes, const Affine& m);
  void warn(const Record& r, const std::string& message);
  void count(const std::string& type) { ++counts_.drawn[type]; }
  // tables_.layer() and tables_.lineType(), the last name found remembered (entity after
  // entity names the same ones; a table's entries stay where they are once made).
  const Layer* layerNamed(std::string_view name) const;
  const LineType* lineTypeNamed(std::string_view name) const;

  const DrawingTables& tables_;
  StrokeOutput& out_;
  PaintOptions options_;
  PaintCounts& counts_;
  Warn warn_;
  std::uint64_t blockEntities_ = 0;
  bool budgetWarned_ = false;
  bool bad_ = false;                  // the entity being drawn had a point out of range
  std::vector<const Block*> active_;  // the blocks being drawn, outermost first
  std::vector<drawing::Point2> flat_;
  mutable std::string lastLayerName_;
  mutable const Layer* lastLayer_ = nullptr;
  mutable std::string lastLineTypeName_;
  mutable const LineType* lastLineType_ = nullptr;
  StrokeList textStrokes_;  // the strokes of the text being drawn
  DashPattern dashes_;      // of the entity being drawn
};

}  // namespace dxf
