// Scanning of one scalar value: string, number, boolean or date/time.
#pragma once

#include <string>
#include <string_view>

#include "edit/toml/toml_characters.hpp"
#include "edit/toml/toml_store.hpp"

namespace vellumtide::toml_detail {

// Scans the scalar at `pos` into the kind and payload of `node` (the range is the caller's to
// set) and returns its end. `text` is the store's document text; decoded strings and datetimes
// are kept in `store`; `scratch` is reused.
[[nodiscard]] Scan<std::size_t> scan_toml_scalar(std::string_view text, std::size_t pos, TomlStore& store,
                                                 std::string& scratch, ValueNode& node);

}  // namespace vellumtide::toml_detail
