#include "pe_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace pe {
namespace {

class Reader {
 public:
  explicit Reader(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  bool u16(std::size_t at, std::uint16_t& v) const { return get(at, &v, 2); }
  bool u32(std::size_t at, std::uint32_t& v) const { return get(at, &v, 4); }
  std::size_t size() const { return bytes_.size(); }
  const std::uint8_t* data() const { return bytes_.data(); }

  bool cString(std::size_t at, std::string& s) const {
    s.clear();
    for (std::size_t i = at; i < bytes_.size(); ++i) {
      if (bytes_[i] == 0) return true;
      s += static_cast<char>(bytes_[i]);
    }
    return false;
  }

 private:
  bool get(std::size_t at, void* out, std::size_t n) const {
    if (at > bytes_.size() || bytes_.size() - at < n) return false;
    std::memcpy(out, &bytes_[at], n);
    return true;
  }
  std::vector<std::uint8_t> bytes_;
};

struct Section {
  std::uint32_t rva, virtualSize, fileOffset, rawSize;
};

class Layout {
 public:
  Layout(const Reader& r, std::vector<Section> sections) : r_(r), sections_(std::move(sections)) {}
  // File offset of an RVA, or 0 when no section holds it.
  std::size_t offset(std::uint32_t rva) const {
    for (const Section& s : sections_) {
      const std::uint32_t span = std::max(s.virtualSize, s.rawSize);
      if (rva >= s.rva && rva - s.rva < span && rva - s.rva < s.rawSize) {
        return s.fileOffset + (rva - s.rva);
      }
    }
    return 0;
  }
  const Reader& reader() const { return r_; }

 private:
  const Reader& r_;
  std::vector<Section> sections_;
};

bool readExports(const Layout& l, std::uint32_t rva, Image& image) {
  const Reader& r = l.reader();
  const std::size_t dir = l.offset(rva);
  std::uint32_t names = 0, namesRva = 0;
  if (dir == 0 || !r.u32(dir + 24, names) || !r.u32(dir + 32, namesRva)) return false;
  const std::size_t table = l.offset(namesRva);
  for (std::uint32_t i = 0; i < names; ++i) {
    std::uint32_t nameRva = 0;
    std::string name;
    if (!r.u32(table + 4 * i, nameRva) || !r.cString(l.offset(nameRva), name)) return false;
    image.exports.push_back(name);
  }
  return true;
}

bool readImports(const Layout& l, std::uint32_t rva, Image& image) {
  const Reader& r = l.reader();
  std::size_t desc = l.offset(rva);
  if (desc == 0) return false;
  for (;; desc += 20) {
    std::uint32_t lookupRva = 0, nameRva = 0, firstThunk = 0;
    if (!r.u32(desc, lookupRva) || !r.u32(desc + 12, nameRva) || !r.u32(desc + 16, firstThunk)) {
      return false;
    }
    if (nameRva == 0) return true;
    ImportedDll dll;
    if (!r.cString(l.offset(nameRva), dll.name)) return false;
    std::size_t thunk = l.offset(lookupRva != 0 ? lookupRva : firstThunk);
    for (;; thunk += 4) {
      std::uint32_t entry = 0;
      if (!r.u32(thunk, entry)) return false;
      if (entry == 0) break;
      if (entry & 0x80000000u) {
        dll.ordinals.push_back(static_cast<std::uint16_t>(entry & 0xFFFF));
      } else {
        std::string name;
        if (!r.cString(l.offset(entry) + 2, name)) return false;
        dll.names.push_back(name);
      }
    }
    image.imports.push_back(dll);
  }
}

// The version resource's FileDescription: the UTF-16 key, then its value at the next 4-byte
// boundary of the resource.
void readFileDescription(const Layout& l, std::uint32_t rva, std::uint32_t size, Image& image) {
  const Reader& r = l.reader();
  const std::size_t start = l.offset(rva);
  if (start == 0) return;
  const std::size_t end = std::min<std::size_t>(r.size(), start + size);
  static const char kKey[] = "FileDescription";
  std::vector<std::uint8_t> key;
  for (const char c : kKey) {
    key.push_back(static_cast<std::uint8_t>(c));
    key.push_back(0);
  }
  for (std::size_t at = start; at + key.size() <= end; at += 2) {
    if (std::memcmp(r.data() + at, key.data(), key.size()) != 0) continue;
    std::size_t value = at + key.size();
    value = start + ((value - start + 3) & ~std::size_t{3});
    for (; value + 1 < end; value += 2) {
      std::uint16_t c = 0;
      r.u16(value, c);
      if (c == 0) return;
      image.fileDescription += c < 128 ? static_cast<char>(c) : '?';
    }
    return;
  }
}

// Walks type RT_VERSION (16) of the resource directory down to its first data entry.
void readVersionResource(const Layout& l, std::uint32_t resourceRva, Image& image) {
  const Reader& r = l.reader();
  const std::size_t root = l.offset(resourceRva);
  if (root == 0) return;
  auto firstEntry = [&](std::size_t dir, std::uint32_t wantedId, std::uint32_t& target) {
    std::uint16_t named = 0, ids = 0;
    if (!r.u16(dir + 12, named) || !r.u16(dir + 14, ids)) return false;
    for (std::uint32_t i = 0; i < std::uint32_t{named} + ids; ++i) {
      std::uint32_t id = 0;
      if (!r.u32(dir + 16 + 8 * i, id) || !r.u32(dir + 20 + 8 * i, target)) return false;
      if (wantedId == 0 || id == wantedId) return true;
    }
    return false;
  };
  std::uint32_t entry = 0;
  if (!firstEntry(root, 16, entry) || !(entry & 0x80000000u)) return;
  if (!firstEntry(root + (entry & 0x7FFFFFFFu), 0, entry) || !(entry & 0x80000000u)) return;
  if (!firstEntry(root + (entry & 0x7FFFFFFFu), 0, entry) || (entry & 0x80000000u)) return;
  std::uint32_t dataRva = 0, dataSize = 0;
  if (!r.u32(root + entry, dataRva) || !r.u32(root + entry + 4, dataSize)) return;
  readFileDescription(l, dataRva, dataSize, image);
}

}  // namespace

bool read(const std::string& path, Image& image, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  const Reader r(std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>()));
  std::uint32_t peOffset = 0, signature = 0;
  std::uint16_t sectionCount = 0, optionalSize = 0, magic = 0;
  if (!r.u32(0x3C, peOffset) || !r.u32(peOffset, signature) || signature != 0x00004550) {
    error = path + " is not a PE file";
    return false;
  }
  const std::size_t coff = peOffset + 4;
  const std::size_t optional = coff + 20;
  if (!r.u16(coff, image.machine) || !r.u16(coff + 2, sectionCount) ||
      !r.u16(coff + 16, optionalSize) || !r.u16(optional, magic) || magic != 0x10B ||
      !r.u32(optional + 16, image.entryPointRva)) {
    error = path + " is not a 32-bit PE image";
    return false;
  }
  std::vector<Section> sections;
  const std::size_t sectionTable = optional + optionalSize;
  for (std::uint16_t i = 0; i < sectionCount; ++i) {
    Section s{};
    const std::size_t at = sectionTable + 40 * i;
    if (!r.u32(at + 8, s.virtualSize) || !r.u32(at + 12, s.rva) || !r.u32(at + 16, s.rawSize) ||
        !r.u32(at + 20, s.fileOffset)) {
      error = path + ": bad section table";
      return false;
    }
    sections.push_back(s);
  }
  const Layout layout(r, sections);
  // Data directories start at offset 96 of the 32-bit optional header: export, import, resource.
  std::uint32_t exportRva = 0, importRva = 0, resourceRva = 0;
  r.u32(optional + 96, exportRva);
  r.u32(optional + 104, importRva);
  r.u32(optional + 112, resourceRva);
  if (exportRva != 0 && !readExports(layout, exportRva, image)) {
    error = path + ": bad export table";
    return false;
  }
  if (importRva != 0 && !readImports(layout, importRva, image)) {
    error = path + ": bad import table";
    return false;
  }
  if (resourceRva != 0) readVersionResource(layout, resourceRva, image);
  return true;
}

}  // namespace pe
