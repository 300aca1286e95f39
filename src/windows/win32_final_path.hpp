// Where the file system says an open handle is, and the check that a new file lies in the
// directory it was created in.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "windows/windows_string.hpp"

namespace vellumtide {

// GetFinalPathNameByHandleW with flags 0 (normalized, DOS volume name), in two calls: the size
// needed, then exactly that size. Nothing when either call fails or the path grew in between.
[[nodiscard]] std::optional<WindowsString> final_path_of(HANDLE handle);

// Whether the final path of `file` has the final path of `directory` as its parent.
[[nodiscard]] bool lies_in_directory(HANDLE file, HANDLE directory);

}  // namespace vellumtide
