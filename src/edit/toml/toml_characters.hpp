// Character classes of TOML text and the result type of the scanners.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>

namespace vellumtide::toml_detail {

// A scan yields its result or the byte offset that makes the text invalid.
template <class T>
using Scan = std::expected<T, std::size_t>;

[[nodiscard]] inline std::unexpected<std::size_t> refuse_at(std::size_t offset) { return std::unexpected(offset); }

[[nodiscard]] constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

[[nodiscard]] constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

// ASCII letters, digits, "-" and "_", looked up by byte: the scan of bare keys is a hot loop.
inline constexpr auto bare_key_characters = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    }
    return table;
}();

[[nodiscard]] constexpr bool is_bare_key_character(char c) { return bare_key_characters[static_cast<unsigned char>(c)]; }

// Control characters that may not appear in comments or strings: all but tab, and DEL.
[[nodiscard]] constexpr bool is_forbidden_control(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

// True when one of the eight bytes of `word` is a control character (below U+0020, tab
// included, or DEL): the eight-byte step of the scans over comments.
[[nodiscard]] constexpr bool has_control_byte(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const std::uint64_t below_space = (word - ones * 0x20) & ~word & highs;
    const std::uint64_t del = word ^ (ones * 0x7F);
    const std::uint64_t is_del = (del - ones) & ~del & highs;
    return (below_space | is_del) != 0;
}

// Value of a hexadecimal digit in either case, or -1.
[[nodiscard]] constexpr int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[nodiscard]] inline char char_at(std::string_view text, std::size_t pos) { return pos < text.size() ? text[pos] : '\0'; }

}  // namespace vellumtide::toml_detail
