#include "input_kind.h"

#include <string_view>

#include "journal_language.h"

namespace orvhost {

namespace {
// Longer than any command of the journal language, with its `?`.
constexpr std::size_t kLongestWord = 32;
// The shortest journal command ("set", "dot"); HP-GL mnemonics have two letters.
constexpr std::size_t kShortestCommand = 3;

bool isBlank(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool isLetter(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// What may follow the first word of a journal line: a blank, the `?` of a slot call, a comment,
// the end of the line or of the file.
bool endsJournalWord(int c) {
  return c == std::istream::traits_type::eof() || c == ' ' || c == '\t' || c == '\r' || c == '\n' ||
         c == '?' || c == '#';
}
}  // namespace

InputKind inputKind(std::istream& in, std::string* firstWord, int* line) {
  // A DXF file is a drawing, though its first line may look like a journal's (a binary DXF
  // starts with "AutoCAD Binary DXF").
  if (drawingFormat(in) == DrawingFormat::DXF) {
    if (firstWord != nullptr) firstWord->clear();
    if (line != nullptr) *line = 1;
    return InputKind::PLOT_FILE;
  }
  in.clear();
  in.seekg(0);
  std::string word;
  int lineNumber = 1;
  bool comment = false;  // the first thing on the first line is a `#` comment
  bool lettersOnly = true;
  int after = std::istream::traits_type::eof();  // the byte after the word
  std::istream::int_type c = in.get();
  // A byte-order mark, as some editors write it, comes before the first word.
  if (c == 0xEF && in.peek() == 0xBB) {
    in.get();
    if (in.peek() == 0xBF) {
      in.get();
      c = in.get();
    } else {
      word.push_back('\xEF');  // not a mark: the two bytes are the start of the first word
      lettersOnly = false;
      c = 0xBB;
    }
  }
  for (; c != std::istream::traits_type::eof(); c = in.get()) {
    if (word.empty() && c == '\n') ++lineNumber;
    if (word.empty() && isBlank(c)) continue;
    if (word.empty() && c == '#') {
      comment = true;
      while (c != std::istream::traits_type::eof() && c != '\n') c = in.get();
      if (c == std::istream::traits_type::eof()) break;
      ++lineNumber;
      continue;
    }
    if (isBlank(c) || c == '#') {
      after = c;
      break;
    }
    if (c == '?') {
      // A slot call's mark ends the word; what follows it is not the word's.
      after = c;
      word += '?';
      break;
    }
    if (!isLetter(c)) lettersOnly = false;
    word += static_cast<char>(c);
    if (word.size() > kLongestWord) {
      after = in.get();
      break;
    }
  }
  if (firstWord != nullptr) *firstWord = word.substr(0, kLongestWord);
  if (line != nullptr) *line = lineNumber;
  if (word.empty() || comment) return InputKind::JOURNAL;
  std::string_view name = word;
  if (name.size() > 1 && name.back() == '?') name.remove_suffix(1);
  if (findJournalCommand(name) != nullptr) return InputKind::JOURNAL;
  // A line in the form of a journal line, whatever its word: the journal's error names it.
  const bool inForm = lettersOnly && name.size() >= kShortestCommand &&
                      name.size() <= kLongestWord && endsJournalWord(after);
  return inForm ? InputKind::JOURNAL : InputKind::PLOT_FILE;
}

DrawingFormat drawingFormat(std::istream& in) {
  static constexpr char kSentinel[] = "AutoCAD Binary DXF\r\n\x1a";  // and its NUL
  char head[22] = {};
  in.read(head, sizeof head);
  if (in.gcount() == sizeof head && std::string_view(head, 21) == kSentinel && head[21] == '\0') {
    return DrawingFormat::DXF;
  }
  in.clear();
  in.seekg(0);
  // A line at most this long is read (a comment longer than this is no DXF's).
  constexpr std::size_t kLongestLine = 4096;
  auto readLine = [&](std::string& line) {
    line.clear();
    for (std::istream::int_type c = in.get(); c != std::istream::traits_type::eof(); c = in.get()) {
      if (c == '\n') return true;
      if (line.size() >= kLongestLine) return false;
      line.push_back(static_cast<char>(c));
    }
    return !line.empty();
  };
  auto trim = [](std::string& s) {
    if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.back()))) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && isBlank(static_cast<unsigned char>(s[i]))) ++i;
    s.erase(0, i);
  };
  std::string code;
  std::string value;
  // Comments first, however many; each is two lines.
  for (int groups = 0; groups < 100000; ++groups) {
    if (!readLine(code) || !readLine(value)) return DrawingFormat::HPGL;
    trim(code);
    trim(value);
    if (code == "999") continue;
    return code == "0" && value == "SECTION" ? DrawingFormat::DXF : DrawingFormat::HPGL;
  }
  return DrawingFormat::HPGL;
}

}  // namespace orvhost
