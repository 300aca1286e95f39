// The lines a deletion takes: whole lines when nothing but white space follows the range.
#pragma once

#include <cstdint>
#include <string_view>

#include "edit/splice.hpp"

namespace vellumtide {

// From the start of the line holding `start` to just past the line feed that ends the line
// holding `end`, when only Unicode White_Space lies between `end` and that line end; otherwise
// from the line start to `end`, so that a comment after the range stays.
[[nodiscard]] ByteRange toml_line_range(std::string_view text, std::uint64_t start, std::uint64_t end);

}  // namespace vellumtide
