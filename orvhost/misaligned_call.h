// Calls a cdecl or stdcall function with its stack pointer deliberately off a 16-byte boundary,
// the way a host built by another compiler may call: only 4-byte alignment is promised.
#pragma once

#include <cstdint>

extern "C" {
// Copies `argCount` 32-bit arguments to a stack whose pointer, at the call instruction, is
// `misalignment` bytes below a 16-byte boundary (0, 4, 8 or 12), calls `function` and returns
// its 32-bit result (EAX). Works for cdecl and stdcall callees alike.
std::uint32_t callWithMisalignedStack(const void* function, const std::uint32_t* args,
                                      std::int32_t argCount, std::int32_t misalignment);

// Returns the stack pointer as it was at the call instruction that called it (entry ESP + 4),
// for checking the helper itself.
std::uint32_t stackPointerAtCall();
}

inline constexpr std::int32_t kStackMisalignments[] = {4, 8, 12};
