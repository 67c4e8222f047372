// The allocation forms that module code uses (new (std::nothrow), delete), on the C runtime's
// malloc and free.
//
// The C++ runtime's own nothrow operator new calls the throwing one inside a try block, which
// brings the exception machinery into the module, and with it two things that outlive an unload:
//  - the unwinder registers the module's frame tables at load under a lock of the posix threads
//    runtime (linked in statically); taking it gives the loading thread a thread record of that
//    runtime, with an event and a duplicate of the thread's handle, which is never given back;
//  - the emergency exception pool, some 18 KiB taken from malloc at load and never freed.
// So every load and unload would leave two handles and the pool in the host process. With these
// definitions neither the exception machinery nor the threads runtime is linked in.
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
