// The viewers take their arguments as UTF-8 text and turn paths into std::filesystem::path at
// the edge, so that a path with any characters reaches the file system as it was given (under
// Win32 the arguments come from wmain as wide strings).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace viewers {

std::filesystem::path pathFromUtf8(const std::string& text);

#if defined(_WIN32)
// The program's arguments after its name, as UTF-8.
std::vector<std::string> utf8Arguments(int argc, wchar_t** argv);
#endif

}  // namespace viewers
