// Windows arguments are UTF-16 that may hold unpaired surrogates: text must convert to UTF-8, and
// paths are judged by the Windows prefix rules without being converted.
#include "main/os_arguments.hpp"

#include "windows/utf16.hpp"
#include "windows/windows_absolute_path.hpp"

namespace vellumtide {

std::optional<std::string> os_string_to_utf8(const OsString& argument) { return utf16_to_utf8(argument); }

std::string os_path_to_text(const OsString& path) { return utf16_to_utf8_lossy(path); }

bool is_absolute_path(const OsString& path) { return is_windows_absolute_path(path); }

}  // namespace vellumtide
