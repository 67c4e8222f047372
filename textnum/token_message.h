// The shape of every message about bad input, in the host program, its journal player and the
// tools: where the input stands, what was wrong, and the token at fault as it stands in the
// input.
//
//   FILE:LINE: WHAT: TOKEN        journal.txt:3: not a number: 1,x
//
// A message about a command-line word has no place: "WHAT: TOKEN".
#pragma once

#include <string>
#include <string_view>

#include "number_text.h"

namespace textnum {

// "WHAT: TOKEN".
std::string tokenMessage(std::string_view what, std::string_view token);

// "not a number: TOKEN" or "number out of range: TOKEN", for a fault other than none.
std::string tokenMessage(Fault fault, std::string_view token);

// "FILE:LINE: MESSAGE".
std::string lineMessage(std::string_view file, int line, std::string_view message);

}  // namespace textnum
