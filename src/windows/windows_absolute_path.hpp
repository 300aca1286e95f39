// Which Windows paths the command line accepts as absolute.
#pragma once

#include <string_view>

#include "windows/windows_string.hpp"

namespace vellumtide {

// True when `path` begins with a drive letter, a colon and a separator; with a UNC prefix (two
// separators, a server name, a separator and a share name); with the verbatim prefix \\?\ ; or
// with the device prefix \\.\ . Either separator counts except in the verbatim and device
// prefixes, which are written with backslashes. "C:x", "\x" and every other path are relative.
[[nodiscard]] bool is_windows_absolute_path(WindowsStringView path);

}  // namespace vellumtide
