#include "drawing_options.h"

namespace orvhost {

OptionRead readDrawingOption(const std::vector<std::string>& args, std::size_t& i,
                             PlotFileRequest& request, std::string& problem) {
  const std::string& a = args[i];
  if (a == "--fit") {
    request.fit = true;
    return OptionRead::TAKEN;
  }
  if (a == "--reorder") {
    request.reorder = true;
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
  if (a == "--pens") {
    if (i + 1 >= args.size()) {
      problem = a + " needs a value";
      return OptionRead::BAD;
    }
    const std::string& value = args[++i];
    if (value == "number") {
      request.pens = drawing::PenMapping::BY_NUMBER;
    } else if (value == "colour") {
      request.pens = drawing::PenMapping::BY_COLOUR;
    } else {
      problem = "--pens: not number or colour: " + value;
      return OptionRead::BAD;
    }
    return OptionRead::TAKEN;
  }
  return OptionRead::NOT_MINE;
}

const char* drawingOptionsUsage() {
  return "[--with SETTINGS] [--fit] [--pens number|colour] [--reorder]";
}

std::string drawingOptionsText(const PlotFileRequest& request,
                               std::string (*quote)(const std::string&)) {
  std::string text;
  if (request.fit) text += " --fit";
  if (!request.settings.empty()) text += " --with " + quote(request.settings);
  if (request.pens) {
    text += request.pens == drawing::PenMapping::BY_COLOUR ? " --pens colour" : " --pens number";
  }
  if (request.reorder) text += " --reorder";
  return text;
}

}  // namespace orvhost
