#include "drawing_options.h"

namespace orvhost {

OptionRead readDrawingOption(const std::vector<std::string>& args, std::size_t& i,
                             PlotFileRequest& request, std::string& problem) {
  const std::string& a = args[i];
  if (a == "--fit") {
    request.fit = true;
    return OptionRead::TAKEN;
  }
  if (a == "--with") {
    if (i + 1 >= args.size()) {
      problem = a + " needs a value";
      return OptionRead::BAD;
    }
    request.settings = args[++i];
    return OptionRead::TAKEN;
  }
  return OptionRead::NOT_MINE;
}

const char* drawingOptionsUsage() {
  return "[--with SETTINGS] [--fit]";
}

std::string drawingOptionsText(const PlotFileRequest& request,
                               std::string (*quote)(const std::string&)) {
  std::string text;
  if (request.fit) text += " --fit";
  if (!request.settings.empty()) text += " --with " + quote(request.settings);
  return text;
}

}  // namespace orvhost
