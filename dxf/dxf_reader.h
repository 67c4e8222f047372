// The DXF reader: bytes of an ASCII or binary DXF file in, its model space drawn to a
// drawing::Sink at true size (plotter units, 40 to the millimetre, from the drawing unit of
// $INSUNITS / $MEASUREMENT), unclipped, for a session to place on a sheet.
//
// It streams: HEADER and TABLES are read into the tables, BLOCKS are kept (memory grows with
// the blocks), and ENTITIES are drawn one by one as they come, so memory does not grow with
// them. Nothing in the input makes it fail: what is wrong is warned about with its line (or
// byte offset in a binary file) and skipped; heldDrawing() tells whether the input was DXF at
// all. One reader reads one input; not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "drawing_tables.h"
#include "entity_painter.h"
#include "group_reader.h"
#include "stroke_output.h"

namespace dxf {

struct ReaderOptions {
  drawing::PenMapping pens = drawing::PenMapping::BY_COLOUR;
  // Paper units per plotter unit of the reader, as the drawing will be placed (1: true size):
  // chords and fills are made fine enough for that size.
  double placementScale = 1.0;
  // Entities drawn from blocks, in all inserts together, at most (the rest warned about).
  std::uint64_t maxBlockEntities = kMaxBlockEntities;
  // Only the extent is wanted (a session's measuring reading): curves coarser, fills as their
  // outlines, the same extent within a small part of each curve's size.
  bool measuring = false;
  // A paper-space layout to draw in place of model space: the key of its block (as
  // DrawingTables::layouts names it) and its viewports (from a reading before, since a layout's
  // viewports may come after the model entities they show). Empty: model space.
  std::string layoutBlock;
  std::vector<Viewport> viewports;
  // Cut everything at this rectangle (plotter units of the reader): the sheet, for a drawing
  // placed larger than the largest sheet.
  bool cut = false;
  drawing::Rect cutAt;
};

// Limits on what the reader holds: groups in one record, blocks' groups in all.
inline constexpr std::size_t kMaxRecordGroups = 4'000'000;
inline constexpr std::uint64_t kMaxBlockGroups = 50'000'000;

class Reader : private GroupHandler {
 public:
  // `sink` must outlive the reader.
  Reader(drawing::Sink& sink, ReaderOptions options = {});
  ~Reader() override;

  void feed(std::span<const std::uint8_t> bytes) { groups_.feed(bytes); }
  void finish();

  std::uint64_t bytesRead() const { return groups_.bytesRead(); }
  const drawing::Tally& tally() const { return out_.tally(); }
  // A SECTION was read: the input is DXF.
  bool heldDrawing() const { return sections_ > 0; }
  bool binary() const { return groups_.binary(); }
  const DrawingTables& tables() const { return tables_; }
  const PaintCounts& counts() const { return counts_; }
  const StrokeOutput& output() const { return out_; }

 private:
  enum class Section { NONE, HEADER, TABLES, BLOCKS, ENTITIES, OBJECTS, OTHER };

  void group(const Group& g) override;
  void groupWarning(drawing::InputPlace where, std::string_view message) override;
  void warnAt(std::uint64_t at, const std::string& message);
  // The record in record_ is complete.
  void recordDone();
  void headerGroup(const Group& g);
  void tableEntry(const Record& r);
  void startEntities();
  // An entity of the ENTITIES section, to the streams that draw it.
  void entityRecord(const Record& r);
  void endEntities();
  void noteViewport(const Record& r, const std::string& blockKey);

  GroupReader groups_;
  StrokeOutput out_;
  ReaderOptions options_;
  DrawingTables tables_;
  PaintCounts counts_;
  std::unique_ptr<EntityPainter> painter_;
  std::unique_ptr<PaintContext> model_;
  std::unique_ptr<EntityPainter::Stream> stream_;
  // With a layout: model space seen through each viewport, clipped to it.
  struct ViewportStream {
    drawing::Rect clip;
    std::unique_ptr<PaintContext> context;
    std::unique_ptr<EntityPainter::Stream> stream;
  };
  std::vector<ViewportStream> viewportStreams_;
  bool lastWasPaper_ = false;  // where the record before went (VERTEX, ATTRIB follow it)

  Section section_ = Section::NONE;
  int sections_ = 0;
  bool expectName_ = false;  // after 0 SECTION, its 2 group
  bool ended_ = false;       // 0 EOF read
  bool finished_ = false;
  std::string headerVariable_;
  std::uint64_t headerAt_ = 0;
  std::string tableName_;
  bool haveRecord_ = false;
  bool recordCut_ = false;
  Record record_;
  Block* block_ = nullptr;  // the block being read in BLOCKS
  std::uint64_t blockGroups_ = 0;
  bool blocksFull_ = false;
};

}  // namespace dxf
