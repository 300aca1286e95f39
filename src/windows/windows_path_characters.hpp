// Character classes shared by the Windows path rules.
#pragma once

namespace vellumtide {

// Both separators of the drive, UNC and device forms; verbatim paths separate with backslashes only.
[[nodiscard]] constexpr bool is_windows_separator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

[[nodiscard]] constexpr bool is_ascii_letter(char16_t unit) {
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

[[nodiscard]] constexpr char16_t to_ascii_upper(char16_t unit) {
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit;
}

}  // namespace vellumtide
