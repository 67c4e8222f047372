// The allocation forms that module code uses (new (std::nothrow), delete), on the C runtime's
// malloc and free.
//
// The C++ runtime's own nothrow operator new calls the throwing one inside a try block, which
// brings the exception machinery into the module: the unwinder and the emergency exception pool,
// whose locks come from the posix threads runtime. Linked statically, that runtime installs a
// TLS callback and, on the first lock, gives the loading thread a thread record with an event and
// a duplicate of its thread handle, which it never gives back when the module is unloaded: every
// load and unload of the module would leave them (and some 13 KiB) in the host process. With
// these definitions nothing of the exception machinery or of the threads runtime is linked in.
//
// Module code is built without exceptions and uses only these forms. The throwing operator new is
// deliberately not defined here: a plain `new` would bring the runtime's back, and the file tests
// of the modules name it when they find the threads runtime in a module.
#include <cstdlib>
#include <new>

void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  return std::malloc(size != 0 ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  return std::malloc(size != 0 ? size : 1);
}

void operator delete(void* block) noexcept {
  std::free(block);
}

void operator delete[](void* block) noexcept {
  std::free(block);
}

void operator delete(void* block, std::size_t /*size*/) noexcept {
  std::free(block);
}

void operator delete[](void* block, std::size_t /*size*/) noexcept {
  std::free(block);
}

void operator delete(void* block, const std::nothrow_t& /*tag*/) noexcept {
  std::free(block);
}

void operator delete[](void* block, const std::nothrow_t& /*tag*/) noexcept {
  std::free(block);
}
