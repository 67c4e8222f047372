// `orvhost serve`: loads the automation module, starts the host's handshake thread and the
// module's server (ovAuto_initServer), prints "serving", and answers each command line of
// standard input with one line on standard output:
//
//   grants | requests | objects | live   "grants N" and so on: grants given, requests seen,
//                                        automation objects created, objects not yet freed
//   log                                  "log LINE; LINE; ..." (lines of automation_control.h)
//   clear-log                            "cleared"
//   fail-script none|init|automation|automation-s-false|marshal
//                                        "fail-script MODE": how the script services fail from now
//                                        (automation_control.h, OrvScriptFailure)
//   grant                                "grant 1" if a withheld request was granted, else 0
//   init                                 calls ovAuto_initServer: "init R"
//   quit                                 calls ovAuto_quitServer: "quit R"
//   unload                               frees the module: "unloaded"
//   mapped                               "mapped 1" while the module file is still in the process
//
// A command with more words than it takes (`quit now`) is answered "error ..." and not carried
// out; serving goes on. At the end of input it quits (unless the last init was quit), unloads
// (unless done) and exits 0.
// Windows only; elsewhere it reports that and fails.
#pragma once

#include <string>
#include <vector>

namespace orvhost {

// `args` are the words after "serve": MODULE [--grant auto|never]
// [--fail-script init|automation|automation-s-false|marshal], or --help. Returns the program's
// exit code: 0 after the end of input (or the help), 1 when the module cannot be served, 2 on a
// usage error.
int runServe(const std::vector<std::string>& args);

// The usage lines of `orvhost serve`.
const char* serveUsageText();

}  // namespace orvhost
