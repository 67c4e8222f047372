#include "drawing_options.h"

#include "number_text.h"

namespace orvhost {

OptionRead readDrawingOption(const std::vector<std::string>& args, std::size_t& i,
                             PlotFileRequest& request, std::string& problem) {
  const std::string& a = args[i];
  if (a == "--fit") {
    if (request.scaleN > 0.0) {
      problem = "--fit and --scale exclude each other";
      return OptionRead::BAD;
    }
    request.fit = true;
    return OptionRead::TAKEN;
  }
  if (a == "--reorder") {
    request.reorder = true;
    return OptionRead::TAKEN;
  }
  if (a == "--scale") {
    if (i + 1 >= args.size()) {
      problem = a + " needs a value";
      return OptionRead::BAD;
    }
    const std::string& value = args[++i];
    const std::size_t colon = value.find(':');
    double n = 0.0;
    double m = 0.0;
    if (colon == std::string::npos ||
        textnum::parseDouble(value.substr(0, colon), n) != textnum::Fault::none ||
        textnum::parseDouble(value.substr(colon + 1), m) != textnum::Fault::none ||
        !(n > 0.0 && n < 1e9) || !(m > 0.0 && m < 1e9)) {
      problem = "--scale: not N:M with positive numbers N and M: " + value;
      return OptionRead::BAD;
    }
    if (request.fit) {
      problem = "--fit and --scale exclude each other";
      return OptionRead::BAD;
    }
    request.scaleN = n;
    request.scaleM = m;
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
  if (a == "--layout") {
    if (i + 1 >= args.size()) {
      problem = a + " needs a value";
      return OptionRead::BAD;
    }
    request.layout = args[++i];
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
  return "[--with SETTINGS] [--fit | --scale N:M] [--layout NAME] [--pens number|colour] "
         "[--reorder]";
}

std::string drawingOptionsText(const PlotFileRequest& request,
                               std::string (*quote)(const std::string&)) {
  std::string text;
  if (request.fit) text += " --fit";
  if (request.scaleN > 0.0) {
    text +=
        " --scale " + textnum::shortest(request.scaleN) + ":" + textnum::shortest(request.scaleM);
  }
  if (!request.settings.empty()) text += " --with " + quote(request.settings);
  if (!request.layout.empty()) text += " --layout " + quote(request.layout);
  if (request.pens) {
    text += request.pens == drawing::PenMapping::BY_COLOUR ? " --pens colour" : " --pens number";
  }
  if (request.reorder) text += " --reorder";
  return text;
}

}  // namespace orvhost
