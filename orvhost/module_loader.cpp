#include "module_loader.h"

#if defined(_WIN32)
#include <windows.h>

#include "utf8_paths.h"
#else
#include <dlfcn.h>
#include <elf.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#endif

namespace orvhost {

#if defined(_WIN32)

namespace {

// The system's text for `code`. Inserts are not filled in by the system (the text may hold
// any number of them): %1, which names the file wherever the loader's texts have it, becomes
// `file`, and any other insert is dropped, so that no placeholder reaches the user.
std::string systemReason(DWORD code, const std::string& file) {
  wchar_t text[512] = {};
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 /*lpSource=*/nullptr, code, /*dwLanguageId=*/0, text,
                                 sizeof text / sizeof text[0], /*Arguments=*/nullptr);
  std::string raw = utf8FromWide(std::wstring(text, n));
  std::string reason;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '%' && i + 1 < raw.size() && raw[i + 1] >= '1' && raw[i + 1] <= '9') {
      std::size_t end = i + 1;
      while (end < raw.size() && raw[end] >= '0' && raw[end] <= '9') ++end;
      if (raw.compare(i, end - i, "%1") == 0) reason += file;
      i = end - 1;
    } else if (raw[i] == '%' && i + 1 < raw.size() && raw[i + 1] == '%') {
      reason += '%';
      ++i;
    } else {
      reason += raw[i];
    }
  }
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
    reason.pop_back();
  }
  return "error " + std::to_string(code) + (reason.empty() ? "" : ": " + reason);
}

}  // namespace

bool LoadedModule::load(const std::string& path, std::string& error) {
  unload();
  HMODULE module = LoadLibraryW(wideFromUtf8(path).c_str());
  if (module == nullptr) {
    error = systemReason(GetLastError(), path);
    return false;
  }
  handle_ = module;
  return true;
}

void* LoadedModule::symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

bool LoadedModule::unload() {
  if (handle_ == nullptr) return true;
  const bool ok = FreeLibrary(static_cast<HMODULE>(handle_)) != 0;
  handle_ = nullptr;
  return ok;
}

#else

namespace {

// The loader maps the segments that the program headers name and takes the file's size on
// trust: a segment past the end of a truncated file faults when it is touched, inside dlopen.
// So the headers are checked against the file first. False, with `why`, for an ELF file cut
// short; true for anything else (dlopen then says what is wrong with a file that is no ELF).
template <typename Header, typename ProgramHeader>
bool segmentsInFile(std::FILE* file, std::uint64_t size, std::string& why) {
  Header header{};
  if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(&header, sizeof header, 1, file) != 1) {
    why = "the file is cut short: it ends inside its ELF header";
    return false;
  }
  const std::uint64_t tableEnd =
      std::uint64_t{header.e_phoff} + std::uint64_t{header.e_phnum} * sizeof(ProgramHeader);
  if (header.e_phentsize != sizeof(ProgramHeader) || tableEnd > size) {
    why = "the file is cut short: its program headers end at byte " + std::to_string(tableEnd) +
          ", the file has " + std::to_string(size);
    return false;
  }
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    ProgramHeader segment{};
    if (std::fseek(file, static_cast<long>(header.e_phoff + i * sizeof segment), SEEK_SET) != 0 ||
        std::fread(&segment, sizeof segment, 1, file) != 1) {
      why = "the file cannot be read";
      return false;
    }
    const std::uint64_t end = std::uint64_t{segment.p_offset} + segment.p_filesz;
    if (end > size) {
      why = "the file is cut short: segment " + std::to_string(i) + " ends at byte " +
            std::to_string(end) + ", the file has " + std::to_string(size);
      return false;
    }
  }
  return true;
}

bool wholeModuleFile(const std::string& path, std::string& why) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return true;  // dlopen tells why
  unsigned char ident[EI_NIDENT] = {};
  bool whole = true;
  struct stat info {};
  const bool known = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
  if (known && std::fread(ident, sizeof ident, 1, file) == 1 &&
      std::memcmp(ident, ELFMAG, SELFMAG) == 0) {
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (ident[EI_CLASS] == ELFCLASS32)
      whole = segmentsInFile<Elf32_Ehdr, Elf32_Phdr>(file, size, why);
    if (ident[EI_CLASS] == ELFCLASS64)
      whole = segmentsInFile<Elf64_Ehdr, Elf64_Phdr>(file, size, why);
  }
  std::fclose(file);
  return whole;
}

}  // namespace

bool LoadedModule::load(const std::string& path, std::string& error) {
  unload();
  // A bare name would be searched on the library path; a module is always named by its file.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  if (!wholeModuleFile(file, error)) return false;
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "unknown error";
    return false;
  }
  handle_ = module;
  return true;
}

void* LoadedModule::symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return dlsym(handle_, name);
}

bool LoadedModule::unload() {
  if (handle_ == nullptr) return true;
  const bool ok = dlclose(handle_) == 0;
  handle_ = nullptr;
  return ok;
}

#endif

}  // namespace orvhost
