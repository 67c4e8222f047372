/*
 * Converts text by calling the Win32 conversion function twice, first to measure the result and
 * then to fill a string of that size. On Windows the path and argument conversions go through the
 * same two functions; elsewhere the bytes pass to and from the path unchanged.
 */
#include "utf8_paths.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace orvhost {

#if defined(_WIN32)

std::wstring wideFromUtf8(const std::string& text) {
  // Zero is an invalid source length for the API, so empty text is answered before the call.
  if (text.empty()) return std::wstring();
  // The explicit length keeps a terminator out of the count, so n is the string's exact size and
  // embedded nulls survive.
  const int n = MultiByteToWideChar(CP_UTF8, /*dwFlags=*/0, text.data(),
                                    static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, /*dwFlags=*/0, text.data(), static_cast<int>(text.size()),
                      wide.data(), n);
  return wide;
}

std::string utf8FromWide(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, /*dwFlags=*/0, text.data(),
                                    static_cast<int>(text.size()), nullptr, 0,
                                    /*lpDefaultChar=*/nullptr, /*lpUsedDefaultChar=*/nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, /*dwFlags=*/0, text.data(), static_cast<int>(text.size()),
                      utf8.data(), n, /*lpDefaultChar=*/nullptr, /*lpUsedDefaultChar=*/nullptr);
  return utf8;
}

std::vector<std::string> utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(utf8FromWide(argv[i]));
  return args;
}

std::filesystem::path pathFromUtf8(const std::string& text) {
  return std::filesystem::path(wideFromUtf8(text));
}

std::string utf8FromPath(const std::filesystem::path& path) {
  return utf8FromWide(path.wstring());
}

#else

// The file system takes the bytes as they are.
std::filesystem::path pathFromUtf8(const std::string& text) {
  return std::filesystem::path(text);
}

std::string utf8FromPath(const std::filesystem::path& path) {
  return path.string();
}

#endif

}  // namespace orvhost
