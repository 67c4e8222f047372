#include "input_kind.h"

#include "journal_language.h"

namespace orvhost {

namespace {
// Longer than any command of the journal language, with its `?`.
constexpr std::size_t kLongestWord = 32;

bool isBlank(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
}  // namespace

InputKind inputKind(std::istream& in, std::string* firstWord, int* line) {
  std::string word;
  int lineNumber = 1;
  std::istream::int_type c = in.get();
  // A byte-order mark, as some editors write it, comes before the first word.
  if (c == 0xEF && in.peek() == 0xBB) {
    in.get();
    if (in.peek() == 0xBF) {
      in.get();
      c = in.get();
    } else {
      word.push_back('\xEF');  // not a mark: the two bytes are the start of the first word
      c = 0xBB;
    }
  }
  for (; c != std::istream::traits_type::eof(); c = in.get()) {
    if (word.empty() && c == '\n') ++lineNumber;
    if (word.empty() && isBlank(c)) continue;
    if (word.empty() && c == '#') {
      while (c != std::istream::traits_type::eof() && c != '\n') c = in.get();
      if (c == std::istream::traits_type::eof()) break;
      ++lineNumber;
      continue;
    }
    if (isBlank(c) || c == '#') break;
    word += static_cast<char>(c);
    if (word.size() > kLongestWord) break;
  }
  if (firstWord != nullptr) *firstWord = word.substr(0, kLongestWord);
  if (line != nullptr) *line = lineNumber;
  if (word.empty()) return InputKind::JOURNAL;
  std::string_view name = word;
  if (name.size() > 1 && name.back() == '?') name.remove_suffix(1);
  return findJournalCommand(name) != nullptr ? InputKind::JOURNAL : InputKind::PLOT_FILE;
}

}  // namespace orvhost
