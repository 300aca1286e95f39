// The operating system's native path string: bytes on POSIX, UTF-16 on Windows.
#pragma once

#include <string>

#ifdef _WIN32
#include "windows/windows_string.hpp"
#endif

namespace vellumtide {

#ifdef _WIN32
using OsString = WindowsString;
#else
using OsString = std::string;
#endif

}  // namespace vellumtide
