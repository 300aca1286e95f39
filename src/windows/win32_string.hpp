// Windows path strings handed to the Win32 calls, which take their UTF-16 units as wchar_t.
#pragma once

#include <string>
#include <string_view>

namespace vellumtide {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide strings are UTF-16");

[[nodiscard]] inline const wchar_t* as_wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

[[nodiscard]] inline std::u16string_view as_utf16(std::wstring_view text) {
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

}  // namespace vellumtide
