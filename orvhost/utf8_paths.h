// Text inside the program is UTF-8, paths included; these convert it at the platform's edge:
// to the wide strings of the Win32 API, and to std::filesystem::path, so that a path with any
// characters reaches the file system as it was given.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvhost {

std::filesystem::path pathFromUtf8(const std::string& text);
std::string utf8FromPath(const std::filesystem::path& path);

#if defined(_WIN32)
std::wstring wideFromUtf8(const std::string& text);
std::string utf8FromWide(const std::wstring& text);
// The program's arguments (after the program name) as UTF-8, from wmain's.
std::vector<std::string> utf8Arguments(int argc, wchar_t** argv);
#endif

}  // namespace orvhost
