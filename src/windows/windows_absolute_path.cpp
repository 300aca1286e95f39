// Absoluteness of a Windows path, judged on its prefix alone.
#include "windows/windows_absolute_path.hpp"

#include "windows/windows_path_characters.hpp"

namespace vellumtide {
namespace {

bool has_drive_root(std::u16string_view path) {
    return path.size() >= 3 && is_ascii_letter(path[0]) && path[1] == u':' && is_windows_separator(path[2]);
}

// Length of the leading run of non-separator units.
std::size_t name_length(std::u16string_view text) {
    std::size_t length = 0;
    while (length < text.size() && !is_windows_separator(text[length])) ++length;
    return length;
}

// Two separators, a non-empty server name, a separator and a non-empty share name.
bool has_unc_prefix(std::u16string_view path) {
    if (path.size() < 2 || !is_windows_separator(path[0]) || !is_windows_separator(path[1])) return false;
    const std::u16string_view after_slashes = path.substr(2);
    const std::size_t server = name_length(after_slashes);
    if (server == 0 || server == after_slashes.size()) return false;
    const std::u16string_view share = after_slashes.substr(server + 1);
    return name_length(share) > 0;
}

}  // namespace

bool is_windows_absolute_path(std::u16string_view path) {
    return has_drive_root(path) || path.starts_with(u"\\\\?\\") || path.starts_with(u"\\\\.\\") ||
           has_unc_prefix(path);
}

}  // namespace vellumtide
