#include "dxf_reader.h"

#include <cmath>
#include <string_view>

#include "drawing_units.h"
#include "number_text.h"
#include "sheet.h"

namespace dxf {

using namespace std::literals;

namespace {
std::string trimmedText(const std::string& s) {
  std::size_t a = 0;
  std::size_t b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}
std::string shown(const std::string& s) {
  return "\"" + s.substr(0, 40) + (s.size() > 40 ? "...\"" : "\"");
}
}  // namespace

Reader::Reader(drawing::Sink& sink, ReaderOptions options)
    : groups_(*this), out_(sink), options_(options) {
  if (options_.cut) out_.setSheetClip(options_.cutAt);
}

Reader::~Reader() = default;

void Reader::warnAt(std::uint64_t at, const std::string& message) {
  out_.warning(groups_.place(at), message);
}

void Reader::groupWarning(drawing::InputPlace where, std::string_view message) {
  out_.warning(where, message);
}

void Reader::group(const Group& g) {
  if (ended_) return;
  if (g.code == 0) {
    if (haveRecord_) recordDone();
    haveRecord_ = false;
    const std::string type = trimmedText(g.text);
    if (expectName_) {
      warnAt(g.at, "SECTION without its name: its content is not read");
      expectName_ = false;
      section_ = Section::OTHER;
    }
    if (type == "SECTION"sv) {
      if (section_ != Section::NONE) {
        warnAt(g.at, "SECTION before the ENDSEC of the section before it");
        if (section_ == Section::ENTITIES) endEntities();
      }
      section_ = Section::NONE;
      block_ = nullptr;
      expectName_ = true;
      ++sections_;
      return;
    }
    if (type == "ENDSEC"sv) {
      if (section_ == Section::NONE) warnAt(g.at, "ENDSEC outside a section");
      if (section_ == Section::ENTITIES) endEntities();
      if (section_ == Section::BLOCKS && block_ != nullptr) {
        warnAt(g.at, "the block \"" + block_->name.substr(0, 64) + "\" has no ENDBLK");
      }
      block_ = nullptr;
      section_ = Section::NONE;
      return;
    }
    if (type == "EOF"sv) {
      if (section_ != Section::NONE) warnAt(g.at, "EOF before ENDSEC");
      if (section_ == Section::ENTITIES) endEntities();
      section_ = Section::NONE;
      ended_ = true;
      return;
    }
    if (section_ == Section::NONE) {
      if (sections_ > 0) warnAt(g.at, shown(type) + " outside a section: skipped");
      return;
    }
    record_.type = type;
    record_.at = g.at;
    record_.groups.clear();
    haveRecord_ = section_ != Section::HEADER && section_ != Section::OTHER;
    recordCut_ = false;
    return;
  }
  if (expectName_) {
    expectName_ = false;
    if (g.code != 2) {
      warnAt(g.at, "SECTION without its name: its content is not read");
      section_ = Section::OTHER;
      return;
    }
    const std::string name = trimmedText(g.text);
    section_ = name == "HEADER"sv     ? Section::HEADER
               : name == "TABLES"sv   ? Section::TABLES
               : name == "BLOCKS"sv   ? Section::BLOCKS
               : name == "ENTITIES"sv ? Section::ENTITIES
               : name == "OBJECTS"sv  ? Section::OBJECTS
                                      : Section::OTHER;
    if (section_ == Section::ENTITIES) startEntities();
    return;
  }
  if (section_ == Section::HEADER) {
    headerGroup(g);
    return;
  }
  if (!haveRecord_) return;
  if (record_.groups.size() >= kMaxRecordGroups) {
    if (!recordCut_) {
      recordCut_ = true;
      warnAt(record_.at, record_.type + ": more than " + std::to_string(kMaxRecordGroups) +
                             " groups: the rest are not read");
    }
    return;
  }
  record_.groups.push_back(g);
}

void Reader::headerGroup(const Group& g) {
  if (g.code == 9) {
    headerVariable_ = trimmedText(g.text);
    headerAt_ = g.at;
    return;
  }
  const std::string& v = headerVariable_;
  std::int64_t i = 0;
  double d = 0.0;
  if (v == "$ACADVER"sv && g.code == 1) {
    tables_.version = trimmedText(g.text);
  } else if (v == "$INSUNITS"sv && g.code == 70 && g.integer(i)) {
    tables_.insunits = static_cast<int>(i);
  } else if (v == "$MEASUREMENT"sv && g.code == 70 && g.integer(i)) {
    tables_.measurement = static_cast<int>(i);
  } else if (v == "$LTSCALE"sv && g.code == 40 && g.real(d) && std::isfinite(d) && d > 0) {
    tables_.ltscale = d;
  } else if (v == "$CELTSCALE"sv && g.code == 40 && g.real(d) && std::isfinite(d) && d > 0) {
    tables_.celtscale = d;
  } else if (v == "$DWGCODEPAGE"sv && g.code == 3) {
    const std::string page = trimmedText(g.text);
    const std::size_t us = page.rfind('_');
    std::int64_t number = 0;
    if (us != std::string::npos &&
        textnum::parseInteger(page.substr(us + 1), 0, 65535, number) == textnum::Fault::none) {
      tables_.codepage = static_cast<int>(number);
    }
  }
}

void Reader::tableEntry(const Record& r) {
  const std::string name = r.text(2);
  if (tableName_ == "LAYER"sv && r.type == "LAYER"sv) {
    Layer l;
    const std::int64_t colour = r.integer(62, 7);
    l.off = colour < 0;
    l.colour = fromAci(static_cast<int>(colour < 0 ? -colour : colour));
    if (r.has(420)) l.colour = fromTrueColour(r.integer(420));
    const std::int64_t flags = r.integer(70, 0);
    l.frozen = (flags & 1) != 0;
    l.noPlot = r.has(290) && r.integer(290, 1) == 0;
    l.lineweight = static_cast<int>(r.integer(370, kWeightDefault));
    l.linetype = r.text(6);
    tables_.layers[tableKey(name)] = l;
  } else if (tableName_ == "STYLE"sv && r.type == "STYLE"sv) {
    TextStyle s;
    s.height = r.real(40, 0.0);
    s.widthFactor = r.real(41, 1.0);
    s.obliqueDegrees = r.real(50, 0.0);
    if (!std::isfinite(s.height) || s.height < 0) s.height = 0;
    if (!std::isfinite(s.widthFactor) || s.widthFactor == 0) s.widthFactor = 1;
    if (!std::isfinite(s.obliqueDegrees)) s.obliqueDegrees = 0;
    tables_.styles[tableKey(name)] = s;
  } else if (tableName_ == "BLOCK_RECORD"sv && r.type == "BLOCK_RECORD"sv) {
    if (tables_.blockRecords.size() < 1000000) {
      tables_.blockRecords[tableKey(trimmedText(r.text(5)))] = name;
    }
  } else if (tableName_ == "LTYPE"sv && r.type == "LTYPE"sv) {
    LineType t;
    for (const Group& g : r.groups) {
      if (g.code == 49 && t.elements.size() < 64) t.elements.push_back(realOf(g));
    }
    t.total = r.real(40, 0.0);
    tables_.lineTypes[tableKey(name)] = t;
  }
}

void Reader::recordDone() {
  Record& r = record_;
  switch (section_) {
    case Section::TABLES:
      if (r.type == "TABLE"sv) {
        tableName_ = tableKey(trimmedText(r.text(2)));
      } else if (r.type == "ENDTAB"sv) {
        tableName_.clear();
      } else {
        tableEntry(r);
      }
      break;
    case Section::BLOCKS:
      if (r.type == "BLOCK"sv) {
        if (block_ != nullptr) {
          warnAt(r.at, "BLOCK before the ENDBLK of \"" + block_->name.substr(0, 64) + "\"");
        }
        const std::string name = r.text(2);
        Block& b = tables_.blocks[tableKey(name)];
        b = Block{};
        b.name = name;
        b.base = r.point(10);
        b.at = r.at;
        block_ = &b;
      } else if (r.type == "ENDBLK"sv) {
        block_ = nullptr;
      } else if (block_ == nullptr) {
        warnAt(r.at, r.type + " outside a BLOCK: skipped");
      } else if (blockGroups_ + r.groups.size() > kMaxBlockGroups) {
        if (!blocksFull_) {
          blocksFull_ = true;
          warnAt(r.at, "the blocks hold more than " + std::to_string(kMaxBlockGroups) +
                           " groups: the rest of their entities are not kept");
        }
      } else {
        blockGroups_ += r.groups.size() + 1;
        if (r.type == "VIEWPORT"sv) noteViewport(r, tableKey(block_->name));
        block_->entities.push_back(std::move(r));
      }
      break;
    case Section::ENTITIES:
      entityRecord(r);
      break;
    case Section::OBJECTS:
      if (r.type == "LAYOUT"sv && tables_.layoutObjects.size() < 4096) {
        // The name and the block record are the 1 and 330 groups after the AcDbLayout
        // subclass marker (a 1 before it names the page setup).
        std::string name;
        std::string handle;
        bool layoutPart = false;
        for (const Group& g : r.groups) {
          if (g.code == 100) layoutPart = trimmedText(g.text) == "AcDbLayout"sv;
          if (g.code == 1 && layoutPart) name = g.text;
          if (g.code == 330 && layoutPart) handle = trimmedText(g.text);
        }
        tables_.layoutObjects.emplace_back(name, handle);
      }
      break;
    default:
      break;
  }
}

void Reader::startEntities() {
  if (!painter_) {
    tables_.unitScale =
        drawingUnitMillimetres(tables_.insunits, tables_.measurement) * drawing::kPlotterUnitsPerMm;
    PaintOptions p;
    p.pens = options_.pens;
    p.maxBlockEntities = options_.maxBlockEntities;
    p.placementScale = options_.placementScale > 0 && std::isfinite(options_.placementScale)
                           ? options_.placementScale
                           : 1.0;
    // Chords within half a plotter unit of the curve on paper; measuring, within 1 % of
    // its radius.
    p.tolerance = options_.measuring ? -0.01 : 0.5 / p.placementScale;
    p.measuring = options_.measuring;
    painter_ = std::make_unique<EntityPainter>(
        tables_, out_, p, counts_,
        [this](std::uint64_t at, const std::string& message) { warnAt(at, message); });
    model_ = std::make_unique<PaintContext>();
    model_->toPlotter = scaling(tables_.unitScale, tables_.unitScale, tables_.unitScale);
    model_->layer = "0";
    model_->paperSpace = !options_.layoutBlock.empty();
    const double k = tables_.unitScale;
    for (const Viewport& v : options_.viewports) {
      if (viewportStreams_.size() >= kMaxViewports) break;
      if (!(v.viewHeight > 0.0) || !(v.height > 0.0) || !(v.width > 0.0)) continue;
      ViewportStream vs;
      vs.clip = {(v.paperCentre.x - v.width / 2) * k, (v.paperCentre.y - v.height / 2) * k,
                 (v.paperCentre.x + v.width / 2) * k, (v.paperCentre.y + v.height / 2) * k};
      vs.context = std::make_unique<PaintContext>();
      vs.context->layer = "0";
      const double scale = v.height / v.viewHeight;
      vs.context->toPlotter = compose(
          scaling(k, k, k), compose(translation(v.paperCentre),
                                    compose(scaling(scale, scale, scale),
                                            compose(rotationZ(-v.twistRadians),
                                                    translation(Point3{} - v.viewCentre)))));
      if (!vs.context->toPlotter.finite()) continue;
      viewportStreams_.push_back(std::move(vs));
    }
    for (ViewportStream& vs : viewportStreams_) {
      vs.stream = std::make_unique<EntityPainter::Stream>(*painter_, *vs.context);
    }
  }
  stream_ = std::make_unique<EntityPainter::Stream>(*painter_, *model_);
  // A layout of its own block: its entities first, as the layout's paper.
  if (!options_.layoutBlock.empty() && options_.layoutBlock != "*PAPER_SPACE"sv) {
    const Block* b = tables_.block(options_.layoutBlock);
    if (b != nullptr) {
      PaintContext paper = *model_;
      paper.anySpace = true;
      EntityPainter::Stream blockStream(*painter_, paper);
      for (const Record& e : b->entities) blockStream.record(e);
      blockStream.finish();
    }
  }
}

void Reader::noteViewport(const Record& r, const std::string& blockKey) {
  if (r.integer(69, 2) == 1 || r.integer(68, 1) == 0) return;  // the sheet, or off
  std::vector<Viewport>& list = tables_.viewports[blockKey];
  if (list.size() >= kMaxViewports) return;
  Viewport v;
  v.paperCentre = r.point(10);
  v.width = r.real(40);
  v.height = r.real(41);
  const Point3 centre = r.point(12);
  v.viewCentre = r.point(17) + Point3{centre.x, centre.y, 0};
  v.viewCentre.z = 0;
  v.paperCentre.z = 0;
  v.viewHeight = r.real(45);
  v.twistRadians = r.real(51) * 3.14159265358979323846 / 180.0;
  const double values[] = {v.paperCentre.x, v.paperCentre.y, v.width,      v.height,
                           v.viewCentre.x,  v.viewCentre.y,  v.viewHeight, v.twistRadians};
  for (double d : values) {
    if (!std::isfinite(d) || std::fabs(d) > 1e12) {
      warnAt(r.at, "VIEWPORT: a value is not finite or out of range: not used");
      return;
    }
  }
  list.push_back(v);
}

void Reader::entityRecord(const Record& r) {
  const bool follows = r.type == "VERTEX"sv || r.type == "SEQEND"sv || r.type == "ATTRIB"sv;
  const bool paper = follows ? lastWasPaper_ : r.integer(67, 0) == 1;
  lastWasPaper_ = paper;
  if (paper) {
    tables_.paperEntities = true;
    if (r.type == "VIEWPORT"sv) noteViewport(r, "*PAPER_SPACE");
  }
  if (options_.layoutBlock.empty() || paper) {
    if (stream_ &&
        (options_.layoutBlock.empty() || options_.layoutBlock == "*PAPER_SPACE"sv || !paper)) {
      stream_->record(r);
    }
    return;
  }
  for (ViewportStream& vs : viewportStreams_) {
    out_.setClip(&vs.clip);
    vs.stream->record(r);
    out_.setClip(nullptr);
  }
}

void Reader::endEntities() {
  if (stream_) stream_->finish();
  for (ViewportStream& vs : viewportStreams_) {
    out_.setClip(&vs.clip);
    vs.stream->finish();
    out_.setClip(nullptr);
  }
}

void Reader::finish() {
  if (finished_) return;
  finished_ = true;
  groups_.finish();
  if (haveRecord_) recordDone();
  haveRecord_ = false;
  if (section_ != Section::NONE) {
    out_.warning(groups_.endPlace(), "the file ends without ENDSEC");
    if (section_ == Section::ENTITIES) endEntities();
  } else if (!ended_ && sections_ > 0) {
    out_.warning(groups_.endPlace(), "the file ends without EOF");
  }
  out_.end();
}

}  // namespace dxf
