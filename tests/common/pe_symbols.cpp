/*
 * Lists the symbols that a 32-bit PE file defines, and its TLS callbacks by name, from the file's
 * bytes without loading it. readSymbols takes the whole file into memory, checks the headers,
 * gathers the section headers and then walks the symbol table, building a map from address to
 * name. The callbacks come last because that map names them. Headers and records are copied out
 * through a bounds check, so one cut off by the file's end gives an error text.
 */
#include "pe_symbols.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace pe {
namespace {

class FileBytes {
 public:
  explicit FileBytes(std::vector<char> bytes) : bytes_(std::move(bytes)) {}

  // Copies a T from `offset`; false when it would reach past the end.
  template <typename T>
  bool read(std::size_t offset, T& out) const {
    // The first test keeps the unsigned subtraction from wrapping. In a 100-byte file, 4 bytes at
    // offset 98 fail because only 2 remain.
    if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, bytes_.data() + offset, sizeof(T));
    return true;
  }

  // The zero-terminated text at `offset`, at most `limit` bytes; empty when out of the file.
  std::string text(std::size_t offset, std::size_t limit) const {
    std::string s;
    for (std::size_t i = offset; i < bytes_.size() && s.size() < limit && bytes_[i] != 0; ++i) {
      s += bytes_[i];
    }
    return s;
  }

 private:
  std::vector<char> bytes_;
};

struct Image {
  std::uint32_t imageBase = 0;
  std::vector<IMAGE_SECTION_HEADER> sections;

  // File offset of an RVA inside a section's raw data, or 0.
  std::size_t offset(std::uint32_t rva) const {
    for (const IMAGE_SECTION_HEADER& s : sections) {
      // Only bytes stored in the file count: an address in a section's zero-filled tail yields 0.
      // With VirtualAddress 0x5000 and PointerToRawData 0x2C00, RVA 0x5010 gives 0x2C10.
      if (rva >= s.VirtualAddress && rva - s.VirtualAddress < s.SizeOfRawData) {
        return s.PointerToRawData + (rva - s.VirtualAddress);
      }
    }
    return 0;
  }
};

// A symbol's name: eight bytes in the entry, or an offset into the string table after it.
std::string symbolName(const FileBytes& file, const IMAGE_SYMBOL& symbol, std::size_t strings) {
  // Zero in the first four bytes marks a long name; its offset counts from the start of the string
  // table, size field included.
  if (symbol.N.Name.Short != 0) {
    const char* shortName = reinterpret_cast<const char*>(symbol.N.ShortName);
    // A name of exactly eight characters has no terminator, so the length is capped.
    return std::string(shortName, strnlen(shortName, IMAGE_SIZEOF_SHORT_NAME));
  }
  return file.text(strings + symbol.N.Name.Long, 4096);
}

bool isSectionName(const std::string& name) {
  return !name.empty() && name[0] == '.';
}

// The TLS callbacks' addresses (VAs), in order; false when the directory cannot be read.
bool readTlsCallbacks(const FileBytes& file, const Image& image,
                      const IMAGE_DATA_DIRECTORY& directory, std::vector<std::uint32_t>& out) {
  if (directory.VirtualAddress == 0) return true;
  IMAGE_TLS_DIRECTORY32 tls{};
  const std::size_t at = image.offset(directory.VirtualAddress);
  if (at == 0 || !file.read(at, tls)) return false;
  if (tls.AddressOfCallBacks == 0) return true;
  // The directory holds virtual addresses, so the image base comes off first: 0x405010 with base
  // 0x400000 is RVA 0x5010.
  std::size_t entry = image.offset(tls.AddressOfCallBacks - image.imageBase);
  if (entry == 0) return false;
  // A zero entry ends the list; without one the loop stops with false at the end of the file.
  for (;; entry += 4) {
    std::uint32_t callback = 0;
    if (!file.read(entry, callback)) return false;
    if (callback == 0) return true;
    out.push_back(callback);
  }
}

}  // namespace

bool readSymbols(const std::string& path, SymbolTable& table, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  const FileBytes file(
      std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  IMAGE_DOS_HEADER dos{};
  IMAGE_NT_HEADERS32 nt{};
  if (!file.read(0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
      !file.read(static_cast<std::size_t>(dos.e_lfanew), nt) ||
      nt.Signature != IMAGE_NT_SIGNATURE ||
      nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
    error = path + " is not a 32-bit PE image";
    return false;
  }
  Image image;
  image.imageBase = nt.OptionalHeader.ImageBase;
  const std::size_t sectionTable = static_cast<std::size_t>(dos.e_lfanew) +
                                   offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                                   nt.FileHeader.SizeOfOptionalHeader;
  for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
    IMAGE_SECTION_HEADER section{};
    if (!file.read(sectionTable + i * sizeof section, section)) {
      error = path + ": bad section table";
      return false;
    }
    image.sections.push_back(section);
  }

  const std::size_t symbols = nt.FileHeader.PointerToSymbolTable;
  const std::size_t count = nt.FileHeader.NumberOfSymbols;
  if (symbols == 0 || count == 0) {
    error = path + " has no symbol table (stripped?)";
    return false;
  }
  const std::size_t strings = symbols + count * sizeof(IMAGE_SYMBOL);
  std::map<std::uint32_t, std::string> byAddress;
  for (std::size_t i = 0; i < count; ++i) {
    IMAGE_SYMBOL symbol{};
    if (!file.read(symbols + i * sizeof symbol, symbol)) {
      error = path + ": bad symbol table";
      return false;
    }
    const std::size_t section = static_cast<std::size_t>(symbol.SectionNumber);
    // Section numbers count from 1; zero and negative values mark undefined, absolute and debug
    // symbols, which are left out.
    if (symbol.SectionNumber > 0 && section <= image.sections.size()) {
      const std::string name = symbolName(file, symbol, strings);
      table.defined.push_back(name);
      const std::uint32_t address =
          image.imageBase + image.sections[section - 1].VirtualAddress + symbol.Value;
      // A section symbol such as .text can share its address with the first function there. As
      // emplace keeps the first name it gets, the section's name could hide the function's.
      if (!isSectionName(name)) byAddress.emplace(address, name);
    }
    // Auxiliary records fill symbol slots but have another layout, so they are stepped over.
    i += symbol.NumberOfAuxSymbols;
  }

  std::vector<std::uint32_t> callbacks;
  if (!readTlsCallbacks(file, image, nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS],
                        callbacks)) {
    error = path + ": bad TLS directory";
    return false;
  }
  for (const std::uint32_t callback : callbacks) {
    const auto named = byAddress.find(callback);
    char address[16];
    std::snprintf(address, sizeof address, "0x%08X", static_cast<unsigned>(callback));
    table.tlsCallbacks.push_back(named != byAddress.end() ? named->second : address);
  }
  return true;
}

}  // namespace pe
