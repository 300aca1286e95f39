// Scanning of TOML integers and floats.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "edit/toml/toml_characters.hpp"

namespace vellumtide::toml_detail {

enum class NumberKind { integer, floating };

struct NumberScan {
    std::size_t end = 0;
    NumberKind kind = NumberKind::integer;
    std::int64_t integer = 0;
    double floating = 0;
};

// Scans the longest integer or float that starts at `pos`; what follows is the caller's to
// judge. `scratch` is reused for the digits of floats.
[[nodiscard]] Scan<NumberScan> scan_toml_number(std::string_view text, std::size_t pos, std::string& scratch);

}  // namespace vellumtide::toml_detail
