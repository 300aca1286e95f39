// UTF-16 decoding and the conversions between UTF-16 strings (which may hold unpaired
// surrogates) and UTF-8 text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "windows/windows_string.hpp"

namespace vellumtide {

enum class Utf16Form { scalar_value, unpaired_surrogate };

// One character of a UTF-16 string: a scalar value, or an unpaired surrogate read as U+FFFD.
struct Utf16Character {
    char32_t code_point;
    std::size_t length;  // 1 or 2 units
    Utf16Form form;
};

// The character that starts at `text[index]`; `index` must be inside the text.
[[nodiscard]] Utf16Character decode_utf16(WindowsStringView text, std::size_t index);

// The text as UTF-8, or nothing when it holds an unpaired surrogate.
[[nodiscard]] std::optional<std::string> utf16_to_utf8(WindowsStringView text);

// The text as UTF-8 with every unpaired surrogate replaced by U+FFFD.
[[nodiscard]] std::string utf16_to_utf8_lossy(WindowsStringView text);

// The text as UTF-16, or nothing when it is not well-formed UTF-8.
[[nodiscard]] std::optional<WindowsString> utf8_to_utf16(std::string_view text);

}  // namespace vellumtide
