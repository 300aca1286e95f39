// Scanning of one scalar value: string, number, boolean or date/time.
#pragma once

#include <string>
#include <string_view>

#include "edit/toml/toml_characters.hpp"
#include "edit/toml/toml_store.hpp"

namespace vellumtide::toml_detail {

struct ScalarScan {
    std::size_t end = 0;
    ValueNode node;  // kind and payload; the range is the caller's to set
};

// Scans the scalar at `pos`. Decoded strings are kept in `strings`; `scratch` is reused.
[[nodiscard]] Scan<ScalarScan> scan_toml_scalar(std::string_view text, std::size_t pos, StringPool& strings,
                                                std::string& scratch);

}  // namespace vellumtide::toml_detail
