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

// True when the text at `pos` starts like a date ("dddd-") or a time ("dd:").
[[nodiscard]] bool starts_datetime(std::string_view text, std::size_t pos);

// Scans the date and/or time at `pos`, with range checks of every field.
[[nodiscard]] Scan<DatetimeScan> scan_toml_datetime(std::string_view text, std::size_t pos);

}  // namespace vellumtide::toml_detail
