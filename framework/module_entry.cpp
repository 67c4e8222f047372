// The platform's module-load entry: it looks at none of its arguments, does nothing and
// reports success on load and unload alike. All set-up happens in the module's exports.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD /*reason*/, LPVOID /*reserved*/) {
  return TRUE;
}
