// Windows path strings handed to the Win32 calls, which take their UTF-16 units as wchar_t.
#pragma once

#include "windows/windows_string.hpp"

namespace vellumtide {

static_assert(sizeof(wchar_t) == sizeof(WindowsString::value_type), "Win32 wide strings are UTF-16");

[[nodiscard]] inline const wchar_t* as_wide(const WindowsString& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

}  // namespace vellumtide
