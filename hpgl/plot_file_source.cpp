#include "plot_file_source.h"

namespace hpgl {

namespace {

std::string plural(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

PlotFileSource::PlotFileSource(const Device& device, Sink& sink, ReaderOptions options)
    : reader_(device, sink, std::move(options)) {}

drawing::Tally PlotFileSource::tally() const {
  const Summary& s = reader_.summary();
  drawing::Tally t;
  t.pages = s.pages;
  t.warnings = s.warnings;
  t.hasInk = s.hasInk;
  t.inkBounds = s.inkBounds;
  t.pageBeyondSheet = s.pageBeyondSheet;
  t.hasReach = s.hasReach;
  t.reachBounds = s.reachBounds;
  t.hasPage = s.plotSizeRequested;
  t.page = {0.0, 0.0, s.requestedWidth, s.requestedHeight};
  return t;
}

std::string PlotFileSource::drawnText() const {
  const Summary& s = reader_.summary();
  return plural(static_cast<std::uint64_t>(s.pages), "page", "pages") + ", " +
         plural(s.polylines, "path", "paths") + ", " + plural(s.dots, "dot", "dots") + ", " +
         plural(s.labels, "label", "labels");
}

std::vector<std::string> PlotFileSource::notes() const {
  const Summary& s = reader_.summary();
  std::vector<std::string> notes;
  const std::string skipped = s.skippedLine();
  if (!skipped.empty()) notes.push_back(skipped);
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
    std::string line = "stepped over:";
    for (std::size_t i = 0; i < wrapper.size(); ++i) line += (i ? ", " : " ") + wrapper[i];
    notes.push_back(line);
  }
  return notes;
}

}  // namespace hpgl
