#include "plot_file_session.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "display_text.h"
#include "drawing_calls.h"
#include "dxf_source.h"
#include "journal.h"
#include "number_text.h"
#include "orvanta_control.h"
#include "plot_file_source.h"
#include "progress_meter.h"
#include "token_message.h"
#include "utf8_paths.h"

namespace orvhost {

namespace {

// A DXF measuring reading draws nothing and says nothing: it measures only (its chords are
// coarser than the play's, so it is not kept), and the last reading reports the warnings.
class MeasuringSink : public drawing::Sink {
 public:
  void selectPen(int) override {}
  void penWidth(double) override {}
  void polyline(std::span<const drawing::Point2>) override {}
  void dot(drawing::Point2) override {}
  void newPage() override {}
  void end() override {}
  void warning(drawing::InputPlace, std::string_view) override {}
};

// A page (PS) this much larger than a sheet still goes on it (plotter units: half a millimetre).
constexpr double kPageRounding = 20.0;

// The file is read in pieces of this size; the reader keeps nothing of them.
constexpr std::size_t kPieceSize = 256 * 1024;

// The sheet as the reader plots on it; `clip`: cut at the sheet's edges, as a plotter does.
drawing::Device readerDevice(const drawing::Sheet& sheet, bool clip, const PlotFileRequest& request,
                             DrawingFormat format) {
  drawing::Device d;
  d.width = sheet.width;
  d.height = sheet.height;
  d.clipToSheet = clip;
  d.penMapping =
      request.pens.value_or(format == DrawingFormat::DXF ? drawing::PenMapping::BY_COLOUR
                                                         : drawing::PenMapping::BY_NUMBER);
  return d;
}

// The first word of a line, its comment taken off.
std::string firstWord(const std::string& line) {
  std::istringstream words(line.substr(0, line.find('#')));
  std::string word;
  words >> word;
  return word;
}

// The reader of the file's format, drawing into `sink`; `placementScale`: how the DXF reader's
// drawing will be scaled on paper.
std::unique_ptr<drawing::Source> openSource(DrawingFormat format, const drawing::Device& device,
                                            double placementScale, const std::string& layoutBlock,
                                            const std::vector<dxf::Viewport>& viewports,
                                            bool measuring, const std::optional<drawing::Rect>& cut,
                                            drawing::Sink& sink) {
  if (format == DrawingFormat::DXF) {
    dxf::ReaderOptions options;
    options.pens = device.penMapping;
    options.placementScale = placementScale;
    options.layoutBlock = layoutBlock;
    options.viewports = viewports;
    options.measuring = measuring;
    if (cut) {
      options.cut = true;
      options.cutAt = *cut;
    }
    return std::make_unique<dxf::DrawingSource>(sink, options);
  }
  return std::make_unique<hpgl::PlotFileSource>(device, sink);
}

}  // namespace

bool applyPlotSettings(const std::string& settingsPath, std::string& settingsText,
                       std::string& error) {
  std::string text = defaultPlotDeviceJournal();
  {
    JournalPlayer device("the default device");
    std::istringstream in(text);
    if (!device.play(in, error)) return false;
  }
  if (!settingsPath.empty()) {
    std::error_code noError;
    const std::filesystem::path file = pathFromUtf8(settingsPath);
    std::ifstream in(file, std::ios::binary);
    if (!in || std::filesystem::is_directory(file, noError)) {
      error = "cannot read settings " + escapeForDisplay(settingsPath);
      return false;
    }
    JournalPlayer settings(settingsPath);
    text += "# settings from " + settingsPath + "\n";
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string word = firstWord(line);
      if (!word.empty() && word != "set") {
        error = escapeForDisplay(textnum::lineMessage(
            settingsPath, number, textnum::tokenMessage("settings hold set lines only", word)));
        return false;
      }
      if (!settings.playLine(line, number, error)) return false;
      if (!word.empty()) text += line + "\n";
    }
    if (in.bad()) {
      error = "cannot read settings " + escapeForDisplay(settingsPath);
      return false;
    }
  }
  settingsText = std::move(text);
  return true;
}

PlotFileSession::PlotFileSession(PlotFileRequest request)
    : request_(std::move(request)),
      name_(escapeForDisplay(request_.input)),
      meter_("reading " + name_, 0, request_.progress) {}

bool PlotFileSession::readPass(const drawing::Sheet& sheet, bool clip, drawing::Sink& sink,
                               const std::string& stage, std::unique_ptr<drawing::Source>& source,
                               const std::function<bool(std::string&)>& afterPiece,
                               const std::function<int()>& pages, std::string& error) {
  std::ifstream in(pathFromUtf8(request_.input), std::ios::binary);
  if (!in) {
    error = "cannot read " + escapeForDisplay(request_.input);
    return false;
  }
  meter_.stage(stage);
  source = openSource(format_, readerDevice(sheet, clip, request_, format_), placement_.scale,
                      layoutBlock_, viewports_, measuring_, dxfCut_, sink);
  drawing::Source& reader = *source;
  // A piece no larger than the file (a small drawing touches no more memory than it needs),
  // and not cleared: every byte handed on is read into it first.
  const std::size_t pieceSize =
      size_ > 0 ? static_cast<std::size_t>(std::min<std::uint64_t>(size_ + 1, kPieceSize))
                : kPieceSize;
  const std::unique_ptr<char[]> piece = std::make_unique_for_overwrite<char[]>(pieceSize);
  while (in) {
    in.read(piece.get(), static_cast<std::streamsize>(pieceSize));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    reader.feed(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(piece.get()),
                                              static_cast<std::size_t>(got)));
    if (afterPiece && !afterPiece(error)) return false;
    meter_.update(reader.bytesRead(), pages ? pages() : reader.tally().pages);
  }
  if (in.bad()) {
    error = "cannot read " + escapeForDisplay(request_.input) + " after byte " +
            std::to_string(reader.bytesRead());
    return false;
  }
  reader.finish();
  return true;
}

bool PlotFileSession::prepare(std::string& error) {
  if (!readPlotDevice(*orvHost_plotStat(), device_, error)) return false;
  std::error_code sizeError;
  size_ = std::filesystem::file_size(pathFromUtf8(request_.input), sizeError);
  if (sizeError) size_ = 0;
  meter_.setTotal(size_);
  {
    std::ifstream in(pathFromUtf8(request_.input), std::ios::binary);
    if (!in) {
      error = "cannot read " + escapeForDisplay(request_.input);
      return false;
    }
    format_ = drawingFormat(in);
  }
  if (format_ == DrawingFormat::DXF) return prepareDxf(error);
  if (!request_.layout.empty()) {
    error = "--layout: " + name_ + " is no DXF drawing, and only DXF drawings have layouts";
    return false;
  }

  // The measuring passes, uncut: the smallest sheet first, then the smallest that the extent
  // measured so far fits, until the drawing fits the sheet it was read on. The last pass is
  // kept (record_) for the play.
  bool hasInk = false;
  int next = 0;  // the sheet to read on next
  for (bool first = true; next >= 0; first = false) {
    const drawing::Sheet& sheet = device_.sheets[static_cast<std::size_t>(next)];
    std::unique_ptr<drawing::Source> source;
    record_.clear();
    if (!readPass(sheet, !request_.fit, record_,
                  "measuring " + name_ + " on " + drawing::sheetName(sheet), source, nullptr,
                  nullptr, error)) {
      return false;
    }
    const drawing::Tally s = source->tally();
    if (first && !source->heldDrawing()) {
      // Nor is it a journal: what the journal player would say of its first word.
      error = name_ + " holds no HP-GL, and it is no journal: " +
              escapeForDisplay(textnum::lineMessage(
                  request_.input, request_.firstWordLine,
                  textnum::tokenMessage("unknown command", request_.firstWord)));
      return false;
    }
    sheet_ = sheet;
    extent_ = s.inkBounds;
    hasInk = s.hasInk;
    measured_ = std::move(source);
    // A drawing that gives its page (PS) goes on the sheet that holds the page, whatever its
    // ink; any other on the sheet that holds its ink, with what this sheet cut away of it.
    const int at = next;
    // (A reader that gives no reach cuts nothing: its ink is its reach.)
    const bool hasReach = s.hasReach || s.hasInk;
    const drawing::Rect reach = s.hasReach ? s.reachBounds : s.inkBounds;
    const bool sized = hasReach || s.hasPage;
    drawing::Rect wanted = reach;
    if (s.hasPage) {
      // Drivers round the page up: a Windows driver asks for A4 as PS11882,8402.
      wanted = {s.page.xMin, s.page.yMin, s.page.xMax - kPageRounding, s.page.yMax - kPageRounding};
    }
    const bool fits = drawing::fits(wanted, sheet);
    next = sized && !fits ? drawing::sheetFitting(device_.sheetList(), wanted, at) : -1;
    tooLarge_ = hasReach && !drawing::fits(reach, sheet) && next < 0;
  }
  if (!hasInk) extent_ = {};
  // The play reads the drawing on sheet_ as the last pass did: the record is that play.
  replay_ = record_.complete();
  if (!replay_) record_.clear();

  if (request_.fit) {
    const drawing::Sheet* target = device_.sheetAt(device_.paperIndex);
    if (target == nullptr) {
      error = "--fit: paperIndex " + std::to_string(device_.paperIndex) + " names no sheet";
      return false;
    }
    // The whole drawing, with what lies off the sheet it was read on.
    tooLarge_ = false;
    paperSheet_ = *target;
    placement_ = hasInk ? drawing::fitPlacement(device_.stepX, device_.stepY, extent_, *target)
                        : drawing::trueSizePlacement(device_.stepX, device_.stepY);
  } else if (scaled()) {
    // N:M times the true size, on the smallest sheet that holds it so.
    const double k = request_.scaleN / request_.scaleM;
    const drawing::Rect ink{extent_.xMin * k, extent_.yMin * k, extent_.xMax * k, extent_.yMax * k};
    const int at = hasInk ? drawing::sheetFitting(device_.sheetList(), ink, -1) : 0;
    paperSheet_ = device_.sheets[static_cast<std::size_t>(at < 0 ? 0 : at)];
    tooLarge_ = hasInk && !drawing::fits(ink, paperSheet_);
    placement_ = drawing::trueSizePlacement(device_.stepX, device_.stepY);
    placement_.scale = k;
  } else {
    paperSheet_ = sheet_;
    placement_ = drawing::trueSizePlacement(device_.stepX, device_.stepY);
  }
  return true;
}

bool PlotFileSession::prepareDxf(std::string& error) {
  // A first reading measures only (MeasuringSink): the play's chords and fills are made for the
  // scale the drawing is placed at, which this reading finds, so its strokes are not kept.
  MeasuringSink measure;
  measuring_ = true;
  struct EndMeasuring {
    bool& flag;
    ~EndMeasuring() { flag = false; }
  } endMeasuring{measuring_};
  std::unique_ptr<drawing::Source> source;
  placement_ = drawing::trueSizePlacement(device_.stepX, device_.stepY);
  if (!readPass(device_.sheets.front(), false, measure, "measuring " + name_, source, nullptr,
                nullptr, error)) {
    return false;
  }
  if (!source->heldDrawing()) {
    error = name_ + " holds no DXF section";
    return false;
  }
  if (!request_.layout.empty()) {
    // The layouts and their viewports are known after a whole reading (the viewports of the
    // active layout may come after the model entities they show): then a second measuring
    // reading of the layout.
    const dxf::DrawingTables& tables =
        static_cast<const dxf::DrawingSource&>(*source).reader().tables();
    std::string names;
    for (const dxf::LayoutName& l : tables.layouts()) {
      if (dxf::tableKey(l.name) == dxf::tableKey(request_.layout)) {
        layoutBlock_ = l.blockKey;
        const auto it = tables.viewports.find(l.blockKey);
        if (it != tables.viewports.end()) viewports_ = it->second;
      }
      names += (names.empty() ? "" : ", ") + escapeForDisplay(l.name);
    }
    if (layoutBlock_.empty()) {
      error =
          name_ + " has no layout " + escapeForDisplay(request_.layout) +
          (names.empty() ? " (it has no paper-space layouts)" : " (its layouts: " + names + ")");
      return false;
    }
    if (!readPass(device_.sheets.front(), false, measure,
                  "measuring " + name_ + ", layout " + escapeForDisplay(request_.layout), source,
                  nullptr, nullptr, error)) {
      return false;
    }
  }
  const drawing::Tally t = source->tally();
  replay_ = false;
  record_.clear();
  extent_ = t.hasInk ? t.inkBounds : drawing::Rect{};
  if (scaled()) {
    const double k = request_.scaleN / request_.scaleM;
    const drawing::Rect ink{0.0, 0.0, (extent_.xMax - extent_.xMin) * k,
                            (extent_.yMax - extent_.yMin) * k};
    const int at = drawing::sheetFitting(device_.sheetList(), ink, -1);
    paperSheet_ = device_.sheets[static_cast<std::size_t>(at < 0 ? 0 : at)];
    tooLarge_ = !drawing::fits(ink, paperSheet_);
    placement_ = drawing::trueSizePlacement(device_.stepX, device_.stepY);
    placement_.scale = k;
    placement_.from = {(extent_.xMin + extent_.xMax) / 2, (extent_.yMin + extent_.yMax) / 2};
    placement_.to = {paperSheet_.width / 2, paperSheet_.height / 2};
    if (tooLarge_) {
      // What lies off the sheet is cut there: the sheet in the reader's units.
      dxfCut_ = drawing::Rect{placement_.from.x - paperSheet_.width / 2 / k,
                              placement_.from.y - paperSheet_.height / 2 / k,
                              placement_.from.x + paperSheet_.width / 2 / k,
                              placement_.from.y + paperSheet_.height / 2 / k};
    }
  } else {
    const drawing::Sheet* target = device_.sheetAt(device_.paperIndex);
    if (target == nullptr) {
      error = "paperIndex " + std::to_string(device_.paperIndex) + " names no sheet";
      return false;
    }
    paperSheet_ = *target;
    placement_ = t.hasInk ? drawing::fitPlacement(device_.stepX, device_.stepY, extent_, *target)
                          : drawing::trueSizePlacement(device_.stepX, device_.stepY);
  }
  sheet_ = paperSheet_;
  return true;
}

std::string PlotFileSession::scaleText() const {
  return textnum::shortest(request_.scaleN) + ":" + textnum::shortest(request_.scaleM);
}

bool PlotFileSession::play(PlotCalls& calls, const std::function<bool(std::string&)>& afterPiece,
                           std::string& error) {
  const std::string& name = name_;
  DrawingCalls drawing(calls, placement_, device_.dotSizePerStep,
                       [&](drawing::InputPlace where, std::string_view message) {
                         meter_.clear();
                         ++warningsShown_;
                         std::fprintf(stderr, "orvhost: %s: %s: %s\n", name.c_str(),
                                      where.text().c_str(), escapeForDisplay(message).c_str());
                       });
  if (tooLarge_) {
    std::fprintf(stderr,
                 "orvhost: %s: the drawing is larger than the largest sheet, %s: it is cut at "
                 "the sheet's edges\n",
                 name.c_str(), drawing::sheetName(device_.largest()).c_str());
  }
  // With --reorder the drawing goes to the calls through the filter that orders it.
  std::optional<drawing::ReorderSink> reorder;
  if (request_.reorder) reorder.emplace(drawing, placement_);
  drawing::Sink& sink = reorder ? static_cast<drawing::Sink&>(*reorder) : drawing;
  if (drawing.begin(static_cast<std::int16_t>(paperSheet_.index))) {
    const std::string stage = (request_.fit ? "plotting (fitted) " : "plotting ") + name;
    if (replay_) {
      // The last measuring pass, kept: no second parse.
      meter_.stage(stage);
      played_ = std::move(measured_);
      const double total = static_cast<double>(std::max<std::uint64_t>(record_.size(), 1));
      const bool replayed = record_.replay(
          sink,
          [&](std::uint64_t done) {
            if (drawing.refused()) return false;
            if (afterPiece && !afterPiece(error)) return false;
            meter_.update(static_cast<std::uint64_t>(static_cast<double>(size_) *
                                                     (static_cast<double>(done) / total)),
                          drawing.pagesBegun());
            return true;
          },
          error);
      if (!replayed && !drawing.refused()) return false;
    } else {
      // A refused page stops the play: the rest of the file is not read.
      auto pieceDone = [&](std::string& e) {
        if (drawing.refused()) return false;
        return !afterPiece || afterPiece(e);
      };
      if (!readPass(
              sheet_, !request_.fit && format_ == DrawingFormat::HPGL, sink, stage, played_,
              pieceDone, [&] { return drawing.pagesBegun(); }, error) &&
          !drawing.refused()) {
        return false;
      }
    }
  }
  meter_.clear();
  for (int pen = 1; pen <= 8; ++pen) {
    if (!drawing::drawsPaperColour(pen)) continue;
    paperPaths_ += drawing.pathsWithPen(pen);
    paperDots_ += drawing.dotsWithPen(pen);
  }
  if (reorder) reordered_ = reorder->figures();
  if (drawing.refused()) {
    error = name + ": beginPlot of page " + std::to_string(drawing.pagesBegun()) + " returned " +
            textnum::hex(static_cast<std::uint32_t>(drawing.refusedStatus())) +
            ": the driver refused the page";
    return false;
  }
  if (played_->tally().pages == 0) {
    // An empty job with success would tell the user nothing.
    nothingDrawn_ = true;
    error = name + ": nothing drawn";
    return false;
  }
  return !afterPiece || afterPiece(error);
}

std::string PlotFileSession::summaryLine() const {
  if (!played_) return name_ + ": nothing played";
  const drawing::Source& source = *played_;
  std::string line = name_ + ": " + source.drawnText();
  if (scaled()) {
    line += ", at " + scaleText();
  } else if (request_.fit || format_ == DrawingFormat::DXF) {
    char scale[32];
    std::snprintf(scale, sizeof scale, "%.3g", placement_.scale);
    line += ", scaled by " + std::string(scale) + " to fit";
  } else {
    line += ", at true size";
  }
  line += " on sheet " + std::to_string(paperSheet_.index) + ", " + drawing::sheetName(paperSheet_);
  if (!layoutBlock_.empty()) {
    line += "; layout " + escapeForDisplay(request_.layout) + " with " +
            std::to_string(viewports_.size()) +
            (viewports_.size() == 1 ? " viewport" : " viewports");
  }
  if (reordered_) line += "; " + drawing::reorderText(*reordered_);
  for (const std::string& note : source.notes()) line += "; " + note;
  if (paperPenNote_ != PaperPenNote::NONE && (paperPaths_ > 0 || paperDots_ > 0)) {
    line += "; pen 8 prints in the paper's colour ";
    line += paperPenNote_ == PaperPenNote::THIS_DRIVER ? "on this driver" : "on rasterjet";
    line += ": " + std::to_string(paperPaths_) + (paperPaths_ == 1 ? " path" : " paths");
    if (paperDots_ > 0) {
      line += " and " + std::to_string(paperDots_) + (paperDots_ == 1 ? " dot" : " dots");
    }
    line += paperPenNote_ == PaperPenNote::THIS_DRIVER ? " not seen" : "";
  }
  const std::uint64_t warnings = source.tally().warnings;
  line += "; " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
  if (warnings > warningsShown_) {
    line += " (the first " + std::to_string(warningsShown_) + " shown)";
  }
  return line;
}

}  // namespace orvhost
