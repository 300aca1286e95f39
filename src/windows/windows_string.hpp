// The one string type of Windows paths, for the portable path rules and the Win32 layer alike:
// UTF-16 code units that need not be valid Unicode. Win32 calls take its data as wchar_t.
#pragma once

#include <string>
#include <string_view>

namespace vellumtide {

using WindowsString = std::u16string;
using WindowsStringView = std::u16string_view;

}  // namespace vellumtide
