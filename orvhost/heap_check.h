// What the stand-in host's heap saw during a plot session, as messages for the user.
#pragma once

#include <string>
#include <vector>

namespace orvhost {

// Call after the module is unloaded. One message for every problem that the heap found since the
// session's reset (a guard overwritten, a free of an unknown or an already freed block), then one
// for every block still live, each with the block's size and the call during which it was
// obtained. Empty when the module left the heap as it found it.
std::vector<std::string> heapFailures();

}  // namespace orvhost
