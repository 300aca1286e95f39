// Scanning of TOML offset date-times, local date-times, local dates and local times.
#pragma once

#include <string_view>

#include "edit/toml/toml_characters.hpp"
#include "edit/toml/toml_store.hpp"

namespace vellumtide::toml_detail {

struct DatetimeScan {
    std::size_t end = 0;
    PackedDatetime value{};
};

// True when the text at `pos` starts like a date ("dddd-") or a time ("dd:"). Inline: it is
// asked of every value that starts with a digit.
[[nodiscard]] inline bool starts_datetime(std::string_view text, std::size_t pos) {
    const auto digits = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!is_digit(char_at(text, pos + i))) return false;
        }
        return true;
    };
    // The separator first: most numbers have none there, and are told by one comparison.
    return (char_at(text, pos + 4) == '-' && digits(4)) || (char_at(text, pos + 2) == ':' && digits(2));
}

// Scans the date and/or time at `pos`, with range checks of every field.
[[nodiscard]] Scan<DatetimeScan> scan_toml_datetime(std::string_view text, std::size_t pos);

}  // namespace vellumtide::toml_detail
