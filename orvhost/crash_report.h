// A module that crashes under Win32 ends orvhost at once, with a message on standard error that
// names the exception, the module and offset where it came, and what the host was doing; the
// exit code is 1. Nothing else runs: no debugger, no dialog, no further journal line, and no
// output file is written. Natively the sanitizers report a crash instead; these do nothing.
#pragma once

#include <string>

namespace orvhost {

void installCrashReport();

// What the host is doing now, for the message: "loading MODULE", "house.journal:12: endPlot".
// Copied; the last 400 bytes or so are kept.
void setCrashContext(const std::string& doing);

}  // namespace orvhost
