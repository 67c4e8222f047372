// How orvhost tells a journal from a plot file: by what the file holds, not by its name.
//
// A journal is text whose first word (after a UTF-8 byte-order mark, blanks, and `#` comments
// to the end of their line) is a command of the journal language, as it is spelt there (a slot
// call may carry its `?`); a file with no word at all is an empty journal. Anything else is a
// plot file: HP-GL mnemonics are two letters, which no journal command is, and the wrappers
// that printer drivers write start with an escape byte or with NUL padding.
#pragma once

#include <istream>
#include <string>

namespace orvhost {

enum class InputKind { JOURNAL, PLOT_FILE };

// The format of a drawing (a file that is no journal): DXF when it starts with the binary DXF
// sentinel, or (after a byte-order mark) with group code 0 and SECTION, after any number of
// 999 comment groups (codes padded with blanks, LF or CR LF line ends); HP-GL otherwise.
enum class DrawingFormat { HPGL, DXF };

// Reads `in` up to its first word. `firstWord` (when given) receives that word, cut to 32 bytes,
// and `line` the number of its line (1 for the first).
InputKind inputKind(std::istream& in, std::string* firstWord = nullptr, int* line = nullptr);

// Reads `in` from where it is, as far as its first group that is no comment.
DrawingFormat drawingFormat(std::istream& in);

}  // namespace orvhost
