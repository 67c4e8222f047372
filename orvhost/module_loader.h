// Loads a module file (LoadLibrary on Windows, dlopen elsewhere) and finds its exports.
// The owner frees the module when it goes out of scope.
#pragma once

#include <string>

namespace orvhost {

class LoadedModule {
 public:
  LoadedModule() = default;
  ~LoadedModule() { unload(); }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  LoadedModule(LoadedModule&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

  // Loads the module file at `path` (UTF-8, any characters); on failure returns false and sets
  // `error` to the platform's reason, with the system's error code under Win32 and no
  // placeholder left in its text.
  bool load(const std::string& path, std::string& error);
  // The address of the export `name`, or null.
  void* symbol(const char* name) const;
  bool loaded() const { return handle_ != nullptr; }
  // Frees the module; returns false when the platform reports a failure.
  bool unload();

 private:
  void* handle_ = nullptr;
};

}  // namespace orvhost
