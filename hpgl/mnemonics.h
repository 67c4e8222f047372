// The mnemonics of HP-GL, HP-GL/2 and their extensions: which two letters are a command.
#pragma once

#include "command_framer.h"

namespace hpgl {

// True for the mnemonic of an HP-GL or HP-GL/2 command (whether or not this reader plays it);
// false for two letters that are no command (stray text, damaged data).
bool isKnownMnemonic(Mnemonic name);

}  // namespace hpgl
