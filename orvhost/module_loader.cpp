#include "module_loader.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace orvhost {

#if defined(_WIN32)

bool LoadedModule::load(const std::string& path, std::string& error) {
  unload();
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    const DWORD code = GetLastError();
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, /*lpSource=*/nullptr,
                   code, /*dwLanguageId=*/0, text, sizeof text, /*Arguments=*/nullptr);
    std::string reason = text;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    error = "error " + std::to_string(code) + (reason.empty() ? "" : ": " + reason);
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
