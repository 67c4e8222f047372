// How orvhost tells a journal from a plot file: by what the file holds, not by its name.
//
// A journal is text whose first line (after a UTF-8 byte-order mark and blank lines) is in the
// form of a journal line: a `#` comment, or a word of three or more letters followed by a blank,
// the `?` of a slot call, a comment or the end of the line. The word need not be a command: a
// misspelt one (`beginplot`) is the journal's error, not a plot file's letters. A command of the
// journal language is a journal's first word in any form; a file with no word at all is an
// empty journal. Anything else is a plot file: HP-GL mnemonics are two letters, run together or
// ended by a terminator or a number, and the wrappers that printer drivers write start with an
// escape byte or with NUL padding. A DXF drawing (drawingFormat below) is a plot file whatever
// its first word.
#pragma once

#include <istream>
#include <string>

namespace orvhost {

enum class InputKind { JOURNAL, PLOT_FILE };

// The format of a drawing (a file that is no journal): DXF when it starts with the binary DXF
// sentinel, or (after a byte-order mark) with group code 0 and SECTION, after any number of
// 999 comment groups (codes padded with blanks, LF or CR LF line ends); HP-GL otherwise.
enum class DrawingFormat { HPGL, DXF };

// Reads `in` (from its start; it is seekable) up to its first word. `firstWord` (when given)
// receives that word, cut to 32 bytes, and `line` the number of its line (1 for the first).
InputKind inputKind(std::istream& in, std::string* firstWord = nullptr, int* line = nullptr);

// Reads `in` from its start, as far as its first group that is no comment.
DrawingFormat drawingFormat(std::istream& in);

}  // namespace orvhost
