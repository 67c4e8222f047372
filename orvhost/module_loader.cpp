#include "module_loader.h"

#if defined(_WIN32)
#include <windows.h>

#include "utf8_paths.h"
#else
#include <dlfcn.h>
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

bool LoadedModule::load(const std::string& path, std::string& error) {
  unload();
  // A bare name would be searched on the library path; a module is always named by its file.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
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
