// POSIX arguments are byte strings: text must be UTF-8, and a path is absolute when it starts with "/".
#include "main/os_arguments.hpp"

#include "edit/utf8.hpp"

namespace vellumtide {

std::optional<std::string> os_string_to_utf8(const OsString& argument) {
    if (!is_valid_utf8(argument)) return std::nullopt;
    return argument;
}

std::string os_path_to_text(const OsString& path) { return replace_invalid_utf8(path); }

bool is_absolute_path(const OsString& path) { return path.starts_with('/'); }

}  // namespace vellumtide
