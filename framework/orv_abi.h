// Calling conventions and linkage shared by the modules and the host.
//
// Everything that crosses the module boundary is cdecl (arguments on the stack, removed by the
// caller) and has C linkage, so that exported names stay undecorated.
#pragma once

#if defined(_WIN32)
#define ORV_CDECL __cdecl
#define ORV_EXPORT  // exports are listed in each module's .def file
#if defined(ORV_HOST_LIBRARY)  // the host library defines its data itself
#define ORV_IMPORT_DATA
#else
#define ORV_IMPORT_DATA __declspec(dllimport)
#endif
#else
#define ORV_CDECL
#define ORV_EXPORT __attribute__((visibility("default")))
#define ORV_IMPORT_DATA
#endif

static_assert(sizeof(void*) == 4, "the host records have the layout of a 32-bit process");
