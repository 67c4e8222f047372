/*
 * Turns UTF-8 text into paths by way of char8_t, which std::filesystem::path reads as UTF-8
 * whatever the locale, and Win32 wide arguments into such text.
 */
#include "utf8_args.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace viewers {

std::filesystem::path pathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

#if defined(_WIN32)
std::vector<std::string> utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const int n = WideCharToMultiByte(CP_UTF8, /*dwFlags=*/0, argv[i], -1, nullptr, 0,
                                      /*lpDefaultChar=*/nullptr, /*lpUsedDefaultChar=*/nullptr);
    // With length -1, n counts the terminating zero: "ab" gives 3, hence a string of 2. A failed
    // conversion leaves an empty argument.
    std::string arg(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, /*dwFlags=*/0, argv[i], -1, arg.data(), n,
                        /*lpDefaultChar=*/nullptr, /*lpUsedDefaultChar=*/nullptr);
    args.push_back(arg);
  }
  return args;
}
#endif

}  // namespace viewers
