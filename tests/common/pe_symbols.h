// Reads the COFF symbol table that the linker leaves in a 32-bit PE file, and the callbacks of its
// TLS directory, named by the symbols at their addresses. Plain file parsing, no loader involved.
// Windows only (it uses the PE structures of <windows.h>).
#pragma once

#include <string>
#include <vector>

namespace pe {

struct SymbolTable {
  // The names of the symbols defined in a section of the image (undefined and absolute entries,
  // such as weak references that stayed unresolved, are left out), in table order.
  std::vector<std::string> defined;
  // Each TLS callback in the order the loader calls them, by the name of a defined symbol at its
  // address other than a section name, or "0x..." (the address) when there is none.
  std::vector<std::string> tlsCallbacks;
};

// Reads `path`; false with `error` set when it is not a readable 32-bit PE image or carries no
// symbol table (a stripped file).
bool readSymbols(const std::string& path, SymbolTable& table, std::string& error);

}  // namespace pe
