// The operating system's native path string: bytes on POSIX, UTF-16 on Windows.
#pragma once

#include <string>

namespace vellumtide {

#ifdef _WIN32
using OsString = std::wstring;
#else
using OsString = std::string;
#endif

}  // namespace vellumtide
