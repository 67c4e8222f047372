#include "plot_file_session.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "display_text.h"
#include "drawing_calls.h"
#include "journal.h"
#include "number_text.h"
#include "orvanta_control.h"
#include "progress_meter.h"
#include "reader.h"
#include "token_message.h"
#include "utf8_paths.h"

namespace orvhost {

namespace {

// The file is read in pieces of this size; the reader keeps nothing of them.
constexpr std::size_t kPieceSize = 256 * 1024;

// The measuring passes draw nothing and say nothing: the last pass reports the warnings.
class MeasuringSink : public hpgl::Sink {
 public:
  void selectPen(int) override {}
  void penWidth(double) override {}
  void polyline(std::span<const hpgl::Point2>) override {}
  void dot(hpgl::Point2) override {}
  void newPage() override {}
  void end() override {}
  void warning(std::uint64_t, std::string_view) override {}
};

// The sheet as the reader plots on it; `clip`: cut at the sheet's edges, as a plotter does.
hpgl::Device readerDevice(const DeviceSheet& sheet, bool clip) {
  hpgl::Device d;
  d.width = sheet.width;
  d.height = sheet.height;
  d.clipToSheet = clip;
  return d;
}

// The first word of a line, its comment taken off.
std::string firstWord(const std::string& line) {
  std::istringstream words(line.substr(0, line.find('#')));
  std::string word;
  words >> word;
  return word;
}

std::string plural(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Nothing of the ink lies beyond the top or the right edge of the sheet (what lies below or left
// of the origin is cut on every sheet, which a larger one would not mend).
bool fits(const hpgl::Rect& ink, const DeviceSheet& sheet) {
  constexpr double kEdge = 0.5;  // plotter units
  return ink.xMax <= sheet.width + kEdge && ink.yMax <= sheet.height + kEdge;
}

// The smallest sheet after `after` (in the device's order) that `ink` fits, or the largest when
// none does and the largest comes after `after`; -1 when there is none to try.
int sheetFitting(const PlotDevice& device, const hpgl::Rect& ink, int after) {
  for (int i = after + 1; i < device.sheetCount; ++i) {
    if (fits(ink, device.sheets[static_cast<std::size_t>(i)])) return i;
  }
  return after + 1 < device.sheetCount ? device.sheetCount - 1 : -1;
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

bool PlotFileSession::readPass(const DeviceSheet& sheet, bool clip, hpgl::Sink& sink,
                               const std::string& stage, hpgl::Summary& summary,
                               const std::function<bool(std::string&)>& afterPiece,
                               const std::function<int()>& pages, std::string& error) {
  std::ifstream in(pathFromUtf8(request_.input), std::ios::binary);
  if (!in) {
    error = "cannot read " + escapeForDisplay(request_.input);
    return false;
  }
  meter_.stage(stage);
  hpgl::Reader reader(readerDevice(sheet, clip), sink);
  std::vector<char> piece(kPieceSize);
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    reader.feed(std::string_view(piece.data(), static_cast<std::size_t>(got)));
    if (afterPiece && !afterPiece(error)) return false;
    meter_.update(reader.bytesRead(), pages ? pages() : reader.summary().pages);
  }
  if (in.bad()) {
    error = "cannot read " + escapeForDisplay(request_.input) + " after byte " +
            std::to_string(reader.bytesRead());
    return false;
  }
  summary = reader.finish();
  return true;
}

bool PlotFileSession::prepare(std::string& error) {
  if (!readPlotDevice(*orvHost_plotStat(), device_, error)) return false;
  std::error_code sizeError;
  size_ = std::filesystem::file_size(pathFromUtf8(request_.input), sizeError);
  if (sizeError) size_ = 0;
  meter_.setTotal(size_);

  // The measuring passes, uncut: the smallest sheet first, then the smallest that the extent
  // measured so far fits, until the drawing fits the sheet it was read on.
  MeasuringSink measure;
  bool hasInk = false;
  int next = 0;  // the sheet to read on next
  for (bool first = true; next >= 0; first = false) {
    const DeviceSheet& sheet = device_.sheets[static_cast<std::size_t>(next)];
    hpgl::Summary s;
    if (!readPass(sheet, false, measure, "measuring " + name_ + " on " + sheetName(sheet), s,
                  nullptr, nullptr, error)) {
      return false;
    }
    if (first && !s.heldHpgl()) {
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
    const int at = next;
    next = hasInk && !fits(s.inkBounds, sheet) ? sheetFitting(device_, s.inkBounds, at) : -1;
    tooLarge_ = hasInk && !fits(s.inkBounds, sheet) && next < 0;
  }
  if (!hasInk) extent_ = {};

  if (request_.fit) {
    const DeviceSheet* target = device_.sheetAt(device_.paperIndex);
    if (target == nullptr) {
      error = "--fit: paperIndex " + std::to_string(device_.paperIndex) + " names no sheet";
      return false;
    }
    // The whole drawing, with what lies off the sheet it was read on.
    tooLarge_ = false;
    paperSheet_ = *target;
    placement_ = hasInk ? fitPlacement(device_, extent_, *target) : trueSizePlacement(device_);
  } else {
    paperSheet_ = sheet_;
    placement_ = trueSizePlacement(device_);
  }
  return true;
}

bool PlotFileSession::play(PlotCalls& calls, const std::function<bool(std::string&)>& afterPiece,
                           std::string& error) {
  const std::string& name = name_;
  DrawingCalls drawing(calls, placement_, device_.dotSizePerStep,
                       [&](std::uint64_t offset, std::string_view message) {
                         meter_.clear();
                         ++warningsShown_;
                         std::fprintf(stderr, "orvhost: %s: byte %llu: %s\n", name.c_str(),
                                      static_cast<unsigned long long>(offset),
                                      escapeForDisplay(message).c_str());
                       });
  if (tooLarge_) {
    std::fprintf(stderr,
                 "orvhost: %s: the drawing is larger than the largest sheet, %s: it is cut at "
                 "the sheet's edges\n",
                 name.c_str(), sheetName(device_.largest()).c_str());
  }
  if (drawing.begin(static_cast<std::int16_t>(paperSheet_.index))) {
    // A refused page stops the play: the rest of the file is not read.
    auto pieceDone = [&](std::string& e) {
      if (drawing.refused()) return false;
      return !afterPiece || afterPiece(e);
    };
    if (!readPass(
            sheet_, !request_.fit, drawing,
            (request_.fit ? "plotting (fitted) " : "plotting ") + name, summary_, pieceDone,
            [&] { return drawing.pagesBegun(); }, error) &&
        !drawing.refused()) {
      return false;
    }
  }
  meter_.clear();
  if (drawing.refused()) {
    error = name + ": beginPlot of page " + std::to_string(drawing.pagesBegun()) + " returned " +
            textnum::hex(static_cast<std::uint32_t>(drawing.refusedStatus())) +
            ": the driver refused the page";
    return false;
  }
  return !afterPiece || afterPiece(error);
}

std::string PlotFileSession::summaryLine() const {
  const hpgl::Summary& s = summary_;
  std::string line = name_ + ": " + plural(static_cast<std::uint64_t>(s.pages), "page", "pages") +
                     ", " + plural(s.polylines, "path", "paths") + ", " +
                     plural(s.dots, "dot", "dots") + ", " + plural(s.labels, "label", "labels");
  if (request_.fit) {
    char scale[32];
    std::snprintf(scale, sizeof scale, "%.3g", placement_.scale);
    line += ", scaled by " + std::string(scale) + " to fit";
  } else {
    line += ", at true size";
  }
  line += " on sheet " + std::to_string(paperSheet_.index) + ", " + sheetName(paperSheet_);
  const std::string skipped = s.skippedLine();
  if (!skipped.empty()) line += "; " + skipped;
  std::vector<std::string> wrapper;
  if (s.pjlLines > 0) wrapper.push_back(plural(s.pjlLines, "PJL line", "PJL lines"));
  if (s.pclEscapes > 0) wrapper.push_back(plural(s.pclEscapes, "PCL escape", "PCL escapes"));
  if (s.pclBytes > 0) wrapper.push_back(plural(s.pclBytes, "byte of PCL", "bytes of PCL"));
  if (s.deviceControls > 0) {
    wrapper.push_back(plural(s.deviceControls, "device control", "device controls"));
  }
  if (s.otherLanguageBytes > 0) {
    wrapper.push_back(
        plural(s.otherLanguageBytes, "byte of another language", "bytes of other languages"));
  }
  if (s.nulBytes > 0) wrapper.push_back(plural(s.nulBytes, "NUL byte", "NUL bytes"));
  if (!wrapper.empty()) {
    line += "; stepped over:";
    for (std::size_t i = 0; i < wrapper.size(); ++i) line += (i ? ", " : " ") + wrapper[i];
  }
  line += "; " + plural(s.warnings, "warning", "warnings");
  if (s.warnings > warningsShown_) {
    line += " (the first " + std::to_string(warningsShown_) + " shown)";
  }
  return line;
}

}  // namespace orvhost
