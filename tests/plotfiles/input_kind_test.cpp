// Journals and plot files told apart by their first word.
#include "input_kind.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Each case names the kind, the first word and the line of that word that inputKind must report.
// Leading blanks, comment lines and a complete byte-order mark are skipped and stay out of the
// word, while a mark cut short stays in it and makes the input a plot file.
TEST(InputKind, AJournalStartsWithAJournalCommand) {
  using K = orvhost::InputKind;
  struct Case {
    const char* name;
    std::string text;
    K kind;
    std::string firstWord;
    int line = 1;
  };
  const Case cases[] = {
      {"a set line", "set paperIndex 1\n", K::JOURNAL, "set"},
      {"after comments and blanks", "# a plot\n\n  \t# more\r\nbeginPlot\n", K::JOURNAL,
       "beginPlot", 4},
      {"after a byte-order mark", "\xEF\xBB\xBFselectPen 2", K::JOURNAL, "selectPen"},
      {"an optional slot call", "moveTo? 1,2", K::JOURNAL, "moveTo?"},
      {"a dot", "dot 1,2", K::JOURNAL, "dot"},
      {"a comment right after the word", "endPlot# done", K::JOURNAL, "endPlot"},
      {"nothing at all", "", K::JOURNAL, ""},
      {"only comments", "# nothing\n#", K::JOURNAL, "", 2},
      {"HP-GL", "IN;SP1;PU0,0;PD100,100;", K::PLOT_FILE, "IN;SP1;PU0,0;PD100,100;"},
      {"HP-GL with a blank", "PA 10,10", K::PLOT_FILE, "PA"},
      {"lower-case HP-GL", "in;sp1;", K::PLOT_FILE, "in;sp1;"},
      {"a PJL job", "\x1B%-12345X@PJL\r\n", K::PLOT_FILE, "\x1B%-12345X@PJL"},
      {"NUL padding", std::string(5, '\0') + "IN;", K::PLOT_FILE, std::string(5, '\0') + "IN;"},
      {"a command in other case", "SET paperIndex 1", K::PLOT_FILE, "SET"},
      {"a mistyped command", "sett paperIndex 1", K::PLOT_FILE, "sett"},
      {"a mark cut short", "\xEF\xBBset", K::PLOT_FILE, "\xEF\xBBset"},
      {"a long first word is cut", std::string(40, 'P'), K::PLOT_FILE, std::string(32, 'P')},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    std::string word;
    int line = 0;
    EXPECT_EQ(orvhost::inputKind(in, &word, &line), c.kind) << c.name;
    EXPECT_EQ(word, c.firstWord) << c.name;
    EXPECT_EQ(line, c.line) << c.name;
  }
}

}  // namespace
