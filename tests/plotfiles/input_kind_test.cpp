// Journals and plot files told apart by their first word.
#include "input_kind.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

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
      // A line in a journal's form is a journal whatever its word, so that a misspelt command
      // gets the journal's error rather than playing as letters that happen to be HP-GL.
      {"a command in other case", "SET paperIndex 1", K::JOURNAL, "SET"},
      {"a mistyped command", "sett paperIndex 1", K::JOURNAL, "sett"},
      {"a misspelt slot", "beginplot\nendPlot\n", K::JOURNAL, "beginplot"},
      {"a word at the end of the file", "IDispatch", K::JOURNAL, "IDispatch"},
      {"a word and a CR LF", "Execute\r\n", K::JOURNAL, "Execute"},
      {"an unknown slot call", "drawLine? 1,2", K::JOURNAL, "drawLine?"},
      {"three letters", "abc 1", K::JOURNAL, "abc"},
      {"a comment, then HP-GL", "# made by hand\nIN;PD;", K::JOURNAL, "IN;PD;", 2},
      {"two letters and a blank", "IN\nSP1;", K::PLOT_FILE, "IN"},
      {"mnemonics run together", "INSP1PU0,0;", K::PLOT_FILE, "INSP1PU0,0;"},
      {"letters and a terminator", "DFIN;SP1;", K::PLOT_FILE, "DFIN;SP1;"},
      {"letters and a digit", "beginPlot2", K::PLOT_FILE, "beginPlot2"},
      {"a mark cut short", "\xEF\xBBset", K::PLOT_FILE, "\xEF\xBBset"},
      {"a long first word is cut", std::string(40, 'P'), K::PLOT_FILE, std::string(32, 'P')},
      // A binary DXF's sentinel is words and a blank, as a journal line's are.
      {"a binary DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0", 25), K::PLOT_FILE, ""},
      {"an ASCII DXF", "999\nmade by hand\n  0\nSECTION\n", K::PLOT_FILE, ""},
      {"a sentinel cut short is a journal's line", "AutoCAD Binary DXF\r\n", K::JOURNAL, "AutoCAD"},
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
