// UTF-8 helpers shared by the edit core and the editors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellumtide {

[[nodiscard]] constexpr bool is_utf8_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// True when `text` is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
[[nodiscard]] bool is_valid_utf8(std::string_view text);

// Length of the well-formed UTF-8 sequence starting at `text[0]`, or 0 when it is not one.
[[nodiscard]] std::size_t utf8_sequence_length(std::string_view text);

// True when `offset` is 0, the end of the text, or the offset of a byte that starts a character.
[[nodiscard]] bool is_character_boundary(std::string_view text, std::size_t offset);

// Number of Unicode scalar values in well-formed UTF-8 `text` (counts leading bytes).
[[nodiscard]] std::uint64_t count_scalar_values(std::string_view text);

// Appends the UTF-8 encoding of the scalar value `code_point` (at most U+10FFFF, no surrogate).
void append_utf8(std::string& out, char32_t code_point);

// Copies `text`, replacing each maximal ill-formed subsequence by U+FFFD.
[[nodiscard]] std::string replace_invalid_utf8(std::string_view text);

}  // namespace vellumtide
