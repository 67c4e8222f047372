/*
 * Builds the texts of messages about bad input by plain appending, without quoting or escaping the
 * token; the Fault overload takes its wording from faultText.
 */
#include "token_message.h"

namespace textnum {

std::string tokenMessage(std::string_view what, std::string_view token) {
  std::string text(what);
  text += ": ";
  text += token;
  return text;
}

std::string tokenMessage(Fault fault, std::string_view token) {
  return tokenMessage(faultText(fault), token);
}

std::string lineMessage(std::string_view file, int line, std::string_view message) {
  std::string text(file);
  text += ':';
  text += std::to_string(line);
  text += ": ";
  text += message;
  return text;
}

}  // namespace textnum
