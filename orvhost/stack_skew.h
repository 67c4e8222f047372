// How the stand-in host calls into a plot driver: as the compiler calls, or with the stack
// pointer a chosen number of bytes below a 16-byte boundary at the call instruction. A host built
// by another compiler promises only 4-byte alignment; code that assumes more (SSE loads and
// stores of stack slots with movaps, say) crashes there.
//
// The setting is process-wide and read at every call; one thread at a time.
#pragma once

#include <cstdint>
#include <type_traits>

#include "misaligned_call.h"

namespace orvhost {

// No skew: the calls are the compiler's own.
inline constexpr std::int32_t kCompilerAlignedCalls = -1;

// True for 0, 4, 8 and 12, the skews that 4-byte-aligned calls can have.
bool isStackSkew(std::int32_t bytes);

// Every later callModule call is made with the stack `bytes` below a 16-byte boundary (one of
// isStackSkew), or as the compiler calls (kCompilerAlignedCalls, the setting at start).
void setStackSkew(std::int32_t bytes);
std::int32_t stackSkew();

namespace detail {
template <typename T>
std::uint32_t asWord(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value));
  } else {
    static_assert(std::is_integral_v<T> && sizeof(T) == 4, "module calls take 32-bit words");
    return static_cast<std::uint32_t>(value);
  }
}
}  // namespace detail

// Calls a module's cdecl function (an export or a slot) with `args`, under the skew in force,
// and returns its result. Every parameter is a 32-bit integer or an address.
template <typename R, typename... Params, typename... Args>
R callModule(R (*function)(Params...), Args... args) {
  static_assert(sizeof...(Params) == sizeof...(Args), "one argument for each parameter");
  const std::int32_t skew = stackSkew();
  if (skew == kCompilerAlignedCalls) return function(static_cast<Params>(args)...);
  const std::uint32_t words[sizeof...(Params) + 1] = {detail::asWord(static_cast<Params>(args))...,
                                                      0};
  const std::uint32_t result = callWithMisalignedStack(reinterpret_cast<const void*>(function),
                                                       words, sizeof...(Params), skew);
  if constexpr (std::is_void_v<R>) {
    return;
  } else {
    static_assert(std::is_integral_v<R> && sizeof(R) == 4, "module results are 32-bit words");
    return static_cast<R>(result);
  }
}

}  // namespace orvhost
