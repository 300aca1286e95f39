// Character classes of TOML text and the result type of the scanners.
#pragma once

#include <array>
#include <bit>
#include <cstring>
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

// Eight bytes at a time: a word read from the text in memory order, and masks holding the high
// bit of each byte that matches. In a mask the lowest flagged byte is always exact; bytes above
// it may be flagged falsely, so only the first match is ever used. Words are read in
// little-endian order, so the first byte in the text is the lowest.
static_assert(std::endian::native == std::endian::little);

inline constexpr std::uint64_t ones = 0x0101010101010101ULL;
inline constexpr std::uint64_t highs = 0x8080808080808080ULL;

[[nodiscard]] inline std::uint64_t load_word(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

[[nodiscard]] constexpr std::uint64_t bytes_equal_to(std::uint64_t word, char c) {
    const std::uint64_t difference = word ^ (ones * static_cast<unsigned char>(c));
    return (difference - ones) & ~difference & highs;
}

// Control characters: below U+0020 (tab included) and DEL.
[[nodiscard]] constexpr std::uint64_t control_bytes(std::uint64_t word) {
    return ((word - ones * 0x20) & ~word & highs) | bytes_equal_to(word, '\x7F');
}

// The index of the first flagged byte of a non-zero mask.
[[nodiscard]] constexpr std::size_t first_flagged(std::uint64_t mask) {
    return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
}

// Bytes of a word of seven-bit bytes that lie in [low, high]: exact for every byte, as no sum
// carries into the next byte.
[[nodiscard]] constexpr std::uint64_t seven_bit_bytes_in(std::uint64_t seven_bits, unsigned char low,
                                                         unsigned char high) {
    const std::uint64_t at_least_low = seven_bits + ones * (0x80 - low);
    const std::uint64_t above_high = seven_bits + ones * (0x7F - high);
    return at_least_low & ~above_high & highs;
}

// Bytes that are not bare-key characters, exactly (every flag is right, not only the first).
[[nodiscard]] constexpr std::uint64_t non_bare_key_bytes(std::uint64_t word) {
    const std::uint64_t seven_bits = word & ~highs;
    const std::uint64_t letters = seven_bit_bytes_in(seven_bits | (ones * 0x20), 'a', 'z');
    const std::uint64_t digits = seven_bit_bytes_in(seven_bits, '0', '9');
    const std::uint64_t dashes = seven_bit_bytes_in(seven_bits, '-', '-');
    const std::uint64_t underscores = seven_bit_bytes_in(seven_bits, '_', '_');
    // Bytes from 0x80 up are never key characters, whatever their low seven bits say.
    return (~(letters | digits | dashes | underscores) | word) & highs;
}

// The end of the run of bare-key characters from `pos`, eight bytes at a time while they last.
[[nodiscard]] inline std::size_t skip_bare_key(std::string_view text, std::size_t pos) {
    while (pos + 8 <= text.size()) {
        const std::uint64_t stops = non_bare_key_bytes(load_word(text.data() + pos));
        if (stops != 0) return pos + first_flagged(stops);
        pos += 8;
    }
    while (pos < text.size() && is_bare_key_character(text[pos])) ++pos;
    return pos;
}

// The end of the run of spaces and tabs from `pos`.
[[nodiscard]] inline std::size_t skip_blanks(std::string_view text, std::size_t pos) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* cursor = begin + pos;
    while (cursor != end && is_blank(*cursor)) ++cursor;
    return static_cast<std::size_t>(cursor - begin);
}

// Value of a hexadecimal digit in either case, or -1.
[[nodiscard]] constexpr int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text from `start` to `end`, both already known to lie within it.
[[nodiscard]] inline std::string_view slice(std::string_view text, std::size_t start, std::size_t end) {
    return {text.data() + start, end - start};
}

[[nodiscard]] inline char char_at(std::string_view text, std::size_t pos) { return pos < text.size() ? text[pos] : '\0'; }

}  // namespace vellumtide::toml_detail
