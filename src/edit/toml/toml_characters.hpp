// Character classes of TOML text and the result type of the scanners.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>

#include "edit/byte_words.hpp"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELLUMTIDE_TOML_SIXTEEN_BYTES 1
#endif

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

// Eight bytes at a time (edit/byte_words.hpp); the TOML scanners read words in little-endian
// order, so the first byte in the text is the lowest.
static_assert(byte_words::available);

// Control characters: below U+0020 (tab included) and DEL.
[[nodiscard]] constexpr std::uint64_t control_bytes(std::uint64_t word) {
    return byte_words::bytes_below(word, 0x20) | byte_words::bytes_equal_to(word, 0x7F);
}

// Bytes of a word of seven-bit bytes that lie outside [low, high]: exact for every byte, as no
// sum carries into the next byte.
[[nodiscard]] constexpr std::uint64_t seven_bit_bytes_outside(std::uint64_t seven_bits, unsigned char low,
                                                              unsigned char high) {
    const std::uint64_t at_least_low = seven_bits + byte_words::ones * (0x80 - low);
    const std::uint64_t above_high = seven_bits + byte_words::ones * (0x7F - high);
    return ~at_least_low | above_high;
}

// Bytes that are not bare-key characters, exactly (every flag is right, not only the first).
[[nodiscard]] constexpr std::uint64_t non_bare_key_bytes(std::uint64_t word) {
    const std::uint64_t seven_bits = word & ~byte_words::highs;
    const std::uint64_t non_letters = seven_bit_bytes_outside(seven_bits | (byte_words::ones * 0x20), 'a', 'z');
    const std::uint64_t non_digits = seven_bit_bytes_outside(seven_bits, '0', '9');
    // A seven-bit byte plus 0x7F reaches the high bit unless it was zero: these flag the bytes
    // that differ from "-" and "_".
    const std::uint64_t non_dashes = (seven_bits ^ (byte_words::ones * '-')) + byte_words::ones * 0x7F;
    const std::uint64_t non_underscores = (seven_bits ^ (byte_words::ones * '_')) + byte_words::ones * 0x7F;
    // Bytes from 0x80 up are never key characters, whatever their low seven bits say.
    return ((non_letters & non_digits & non_dashes & non_underscores) | word) & byte_words::highs;
}

#ifdef VELLUMTIDE_TOML_SIXTEEN_BYTES
// Sixteen bytes at a time where the machine has SSE2 (every x86-64 does): bytes in [low, high],
// as 0xFF, told by one unsigned minimum.
[[nodiscard]] inline __m128i sixteen_bytes_in(__m128i bytes, unsigned char low, unsigned char high) {
    const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>(low)));
    return _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(static_cast<char>(high - low))), shifted);
}

// One bit per byte of the sixteen at `bytes` that is not a bare-key character.
[[nodiscard]] inline unsigned non_bare_key_bits(const char* bytes) {
    const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i letters = sixteen_bytes_in(_mm_or_si128(word, _mm_set1_epi8(0x20)), 'a', 'z');
    const __m128i digits = sixteen_bytes_in(word, '0', '9');
    const __m128i dashes = _mm_cmpeq_epi8(word, _mm_set1_epi8('-'));
    const __m128i underscores = _mm_cmpeq_epi8(word, _mm_set1_epi8('_'));
    const __m128i bare = _mm_or_si128(_mm_or_si128(letters, digits), _mm_or_si128(dashes, underscores));
    return ~static_cast<unsigned>(_mm_movemask_epi8(bare)) & 0xFFFFu;
}

// One bit per byte of the sixteen at `bytes` that is a control character (tab included), DEL,
// `delimiter` or, when `backslash` is true, a backslash.
[[nodiscard]] inline unsigned string_stop_bits(const char* bytes, char delimiter, bool backslash) {
    const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(word, _mm_set1_epi8(0x1F)), word);
    __m128i stops = _mm_or_si128(controls, _mm_cmpeq_epi8(word, _mm_set1_epi8(0x7F)));
    stops = _mm_or_si128(stops, _mm_cmpeq_epi8(word, _mm_set1_epi8(delimiter)));
    if (backslash) stops = _mm_or_si128(stops, _mm_cmpeq_epi8(word, _mm_set1_epi8('\\')));
    return static_cast<unsigned>(_mm_movemask_epi8(stops));
}
#endif

// The first byte from `pos` that is a control character (tab included), DEL, `delimiter` or,
// when `backslash` is true, a backslash, sixteen or eight bytes at a time; from the last
// bytes of the text on, which the caller reads one by one, `pos` is returned as it is reached.
[[nodiscard]] inline std::size_t skip_to_string_stop(std::string_view text, std::size_t pos, char delimiter,
                                                     bool backslash) {
#ifdef VELLUMTIDE_TOML_SIXTEEN_BYTES
    while (pos + 16 <= text.size()) {
        const unsigned stops = string_stop_bits(text.data() + pos, delimiter, backslash);
        if (stops != 0) return pos + static_cast<std::size_t>(std::countr_zero(stops));
        pos += 16;
    }
#endif
    while (pos + 8 <= text.size()) {
        const std::uint64_t word = byte_words::load(text.data() + pos);
        std::uint64_t stops = control_bytes(word) | byte_words::bytes_equal_to(word, delimiter);
        if (backslash) stops |= byte_words::bytes_equal_to(word, '\\');
        if (stops != 0) return pos + byte_words::first_flagged(stops);
        pos += 8;
    }
    return pos;
}

// The end of the run of bare-key characters from `pos`, sixteen or eight bytes at a time while
// they last.
[[nodiscard]] inline std::size_t skip_bare_key(std::string_view text, std::size_t pos) {
#ifdef VELLUMTIDE_TOML_SIXTEEN_BYTES
    while (pos + 16 <= text.size()) {
        const unsigned stops = non_bare_key_bits(text.data() + pos);
        if (stops != 0) return pos + static_cast<std::size_t>(std::countr_zero(stops));
        pos += 16;
    }
#endif
    while (pos + 8 <= text.size()) {
        const std::uint64_t stops = non_bare_key_bytes(byte_words::load(text.data() + pos));
        if (stops != 0) return pos + byte_words::first_flagged(stops);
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
