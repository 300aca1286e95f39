// Windows arguments are UTF-16 that may hold unpaired surrogates: text must convert to UTF-8, and
// paths are judged by the Windows prefix rules without being converted.
#include "main/os_arguments.hpp"

#include "windows/utf16.hpp"
#include "windows/windows_absolute_path.hpp"

namespace vellumtide {
namespace {

// The argument's UTF-16 units as the path rules read them.
std::u16string_view units_of(const OsString& argument) {
    static_assert(sizeof(OsString::value_type) == sizeof(char16_t));
    return std::u16string_view(reinterpret_cast<const char16_t*>(argument.data()), argument.size());
}

}  // namespace

std::optional<std::string> os_string_to_utf8(const OsString& argument) { return utf16_to_utf8(units_of(argument)); }

std::string os_path_to_text(const OsString& path) { return utf16_to_utf8_lossy(units_of(path)); }

bool is_absolute_path(const OsString& path) { return is_windows_absolute_path(units_of(path)); }

}  // namespace vellumtide
