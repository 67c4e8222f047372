#include "pe_file.h"

#include <windows.h>

// imagehlp.h needs the declarations of windows.h first.
#include <imagehlp.h>

#include <cstdio>

namespace pe {
namespace {

// A module file mapped for reading, unmapped when this goes out of scope.
class MappedImage {
 public:
  explicit MappedImage(const std::string& path)
      : mapped_(MapAndLoad(path.c_str(), /*DllPath=*/nullptr, &image_, /*DotDll=*/FALSE,
                           /*ReadOnly=*/TRUE) != FALSE) {}
  ~MappedImage() {
    if (mapped_) UnMapAndLoad(&image_);
  }
  MappedImage(const MappedImage&) = delete;
  MappedImage& operator=(const MappedImage&) = delete;

  bool mapped() const { return mapped_; }
  const IMAGE_NT_HEADERS32& headers() const { return *image_.FileHeader; }

  // The data of directory `entry`, or null when the image has none.
  template <typename T>
  const T* directory(USHORT entry) const {
    ULONG size = 0;
    return static_cast<const T*>(
        ImageDirectoryEntryToData(image_.MappedAddress, /*MappedAsImage=*/FALSE, entry, &size));
  }
  // The offset in the file of what `rva` points to, or 0 when no section holds it.
  std::uint32_t fileOffset(DWORD rva) const {
    const auto* p = at<std::uint8_t>(rva);
    return p == nullptr ? 0 : static_cast<std::uint32_t>(p - image_.MappedAddress);
  }
  // What `rva` points to in the mapped file, or null when no section holds it.
  template <typename T>
  const T* at(DWORD rva) const {
    return static_cast<const T*>(ImageRvaToVa(image_.FileHeader, image_.MappedAddress, rva,
                                              /*LastRvaSection=*/nullptr));
  }

 private:
  LOADED_IMAGE image_ = {};
  bool mapped_;
};

bool readExports(const MappedImage& file, Image& image) {
  const auto* exports = file.directory<IMAGE_EXPORT_DIRECTORY>(IMAGE_DIRECTORY_ENTRY_EXPORT);
  if (exports == nullptr) return true;
  const auto* names = file.at<DWORD>(exports->AddressOfNames);
  const auto* ordinals = file.at<WORD>(exports->AddressOfNameOrdinals);
  const auto* functions = file.at<DWORD>(exports->AddressOfFunctions);
  if ((names == nullptr || ordinals == nullptr || functions == nullptr) &&
      exports->NumberOfNames != 0) {
    return false;
  }
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    const char* name = file.at<char>(names[i]);
    if (name == nullptr || ordinals[i] >= exports->NumberOfFunctions) return false;
    image.exports.push_back(name);
    image.exportOffsets.push_back(file.fileOffset(functions[ordinals[i]]));
  }
  return true;
}

bool readImports(const MappedImage& file, Image& image) {
  const auto* dll = file.directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT);
  if (dll == nullptr) return true;
  for (; dll->Name != 0; ++dll) {
    ImportedDll imported;
    const char* name = file.at<char>(dll->Name);
    // The lookup table, where the linker wrote one; else the address table, unbound in the file.
    const auto* thunk = file.at<IMAGE_THUNK_DATA32>(
        dll->OriginalFirstThunk != 0 ? dll->OriginalFirstThunk : dll->FirstThunk);
    if (name == nullptr || thunk == nullptr) return false;
    imported.name = name;
    for (; thunk->u1.AddressOfData != 0; ++thunk) {
      if (IMAGE_SNAP_BY_ORDINAL32(thunk->u1.Ordinal)) {
        imported.ordinals.push_back(static_cast<std::uint16_t>(IMAGE_ORDINAL32(thunk->u1.Ordinal)));
        continue;
      }
      const auto* byName = file.at<IMAGE_IMPORT_BY_NAME>(thunk->u1.AddressOfData);
      if (byName == nullptr) return false;
      imported.names.push_back(reinterpret_cast<const char*>(byName->Name));
    }
    image.imports.push_back(imported);
  }
  return true;
}

// FileDescription in the string table of the resource's first translation; empty without one.
void readFileDescription(const std::string& path, Image& image) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return;
  std::vector<std::uint8_t> block(size);
  if (!GetFileVersionInfoA(path.c_str(), /*dwHandle=*/0, size, block.data())) return;
  struct Translation {
    WORD language;
    WORD codePage;
  };
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) ||
      length < sizeof(Translation)) {
    return;
  }
  const Translation first = *static_cast<const Translation*>(value);
  char key[64];
  std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\FileDescription", first.language,
                first.codePage);
  if (!VerQueryValueA(block.data(), key, &value, &length) || length == 0) return;
  for (const char* c = static_cast<const char*>(value); *c != 0; ++c) {
    image.fileDescription += static_cast<unsigned char>(*c) < 128 ? *c : '?';
  }
}

}  // namespace

bool read(const std::string& path, Image& image, std::string& error) {
  const MappedImage file(path);
  if (!file.mapped()) {
    error = "cannot map " + path + " as a PE image (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  const IMAGE_NT_HEADERS32& headers = file.headers();
  if (headers.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
    error = path + " is not a 32-bit PE image";
    return false;
  }
  image.machine = headers.FileHeader.Machine;
  image.entryPointRva = headers.OptionalHeader.AddressOfEntryPoint;
  if (!readExports(file, image)) {
    error = path + ": bad export table";
    return false;
  }
  if (!readImports(file, image)) {
    error = path + ": bad import table";
    return false;
  }
  readFileDescription(path, image);
  return true;
}

}  // namespace pe
