// The comparison behind the location check: the final path of a newly created file against the
// final path of the directory it was created in, both as the file system reports them
// (e.g. "\\?\C:\dir\x.tmp" and "\\?\C:\dir", or "\\?\UNC\server\share\...").
#pragma once

#include <string_view>

#include "windows/windows_string.hpp"

namespace vellumtide {

enum class FinalLocation { inside_directory, elsewhere };

// `inside_directory` when the parent of `file_path` is `directory_path` as a path: prefixes of the
// same kind with the same drive letter or text, the same root, and the same names byte for byte
// (case-sensitive). Separators and their repetition do not count. A file path without a parent
// is `elsewhere`.
[[nodiscard]] FinalLocation compare_final_location(WindowsStringView file_path, WindowsStringView directory_path);

}  // namespace vellumtide
