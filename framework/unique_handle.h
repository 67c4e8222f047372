// UniqueHandle: the one owner of a Win32 kernel handle (a thread, process, event or pipe end),
// closed with CloseHandle when the owner goes away or takes another. Windows only.
//
// Both null and INVALID_HANDLE_VALUE stand for "no handle": the creating functions report failure
// with one or the other, and neither is ever closed. Moving hands the handle over; the moved-from
// owner is then empty. Not thread-safe: one thread at a time uses an owner.
#pragma once

#include <windows.h>

#include <utility>

namespace orv {

class UniqueHandle {
 public:
  constexpr UniqueHandle() noexcept = default;
  // Takes over `handle`, which nobody else closes from now on.
  explicit UniqueHandle(HANDLE handle) noexcept : handle_(handle) {}
  ~UniqueHandle() { reset(); }

  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  // The handle, still owned here; null when there is none.
  HANDLE get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return isHandle(handle_); }

  // Closes the handle held (if any) and takes over `handle`.
  void reset(HANDLE handle = nullptr) noexcept {
    const HANDLE old = std::exchange(handle_, handle);
    if (isHandle(old) && old != handle) CloseHandle(old);
  }
  // Gives the handle up without closing it, for a thread that may still use it, and returns it.
  HANDLE release() noexcept { return std::exchange(handle_, nullptr); }
  // Closes the handle held and returns where a function may store a new one (CreatePipe and the
  // like); the owner takes over what is stored there.
  HANDLE* put() noexcept {
    reset();
    return &handle_;
  }

 private:
  static bool isHandle(HANDLE handle) noexcept {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
  }

  HANDLE handle_ = nullptr;
};

}  // namespace orv
