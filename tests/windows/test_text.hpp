// Helpers for the Windows rule tests: readable UTF-16 in failure messages.
#pragma once

#include <string>
#include <string_view>

#include "windows/utf16.hpp"

namespace vellumtide::test {

// UTF-16 shown as UTF-8 in assertion messages (unpaired surrogates as U+FFFD).
inline std::string shown(std::u16string_view text) { return utf16_to_utf8_lossy(text); }

}  // namespace vellumtide::test
