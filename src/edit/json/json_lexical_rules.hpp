// The strict byte rules of JSON text: which bytes are blank space between tokens, and which bytes
// end a run of plain string content. A form feed, a vertical tab, a no-break space or a stray
// byte-order mark is not blank space; a raw byte below 0x20 never belongs inside a string.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vellumtide {

[[nodiscard]] constexpr bool is_json_blank(unsigned char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

namespace swar {

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t highs = 0x8080808080808080ULL;
constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7FULL;

// The high bit of each byte of `word` that equals `byte`, exactly: the sums stay within each
// byte, so no flag leaks into a neighbour.
[[nodiscard]] constexpr std::uint64_t equal_bytes(std::uint64_t word, unsigned char byte) {
    const std::uint64_t x = word ^ (ones * byte);
    return ~(((x & lows) + lows) | x) & highs;
}

// The high bit of each byte of `word` below 0x20, exactly.
[[nodiscard]] constexpr std::uint64_t control_bytes(std::uint64_t word) {
    return ~(((word & lows) + ones * 0x60) | word) & highs;
}

[[nodiscard]] inline std::uint64_t load(const char* data) {
    std::uint64_t word;
    std::memcpy(&word, data, 8);
    return word;
}

constexpr bool available = std::endian::native == std::endian::little;

}  // namespace swar

// Offset of the first byte at or after `from` that is not blank space, or the text's size.
[[nodiscard]] inline std::size_t skip_json_blank(std::string_view text, std::size_t from) {
    const char* data = text.data();
    const std::size_t size = text.size();
    if constexpr (swar::available) {
        while (from + 8 <= size) {
            const std::uint64_t word = swar::load(data + from);
            const std::uint64_t blank = swar::equal_bytes(word, ' ') | swar::equal_bytes(word, '\n') |
                                        swar::equal_bytes(word, '\t') | swar::equal_bytes(word, '\r');
            const std::uint64_t other = ~blank & swar::highs;
            if (other != 0) return from + static_cast<std::size_t>(std::countr_zero(other) / 8);
            from += 8;
        }
    }
    while (from < size && is_json_blank(static_cast<unsigned char>(data[from]))) ++from;
    return from;
}

[[nodiscard]] constexpr bool ends_plain_string_run(unsigned char byte) {
    return byte == '"' || byte == '\\' || byte < 0x20;
}

// Offset of the first byte at or after `from` that is a quotation mark, a backslash or a control
// byte (below 0x20), or the text's size. Both scans look at eight bytes at a time where they can.
[[nodiscard]] inline std::size_t find_string_special(std::string_view text, std::size_t from) {
    const char* data = text.data();
    const std::size_t size = text.size();
    if constexpr (swar::available) {
        while (from + 8 <= size) {
            const std::uint64_t word = swar::load(data + from);
            const std::uint64_t found =
                swar::equal_bytes(word, '"') | swar::equal_bytes(word, '\\') | swar::control_bytes(word);
            if (found != 0) return from + static_cast<std::size_t>(std::countr_zero(found) / 8);
            from += 8;
        }
    }
    while (from < size && !ends_plain_string_run(static_cast<unsigned char>(data[from]))) ++from;
    return from;
}

}  // namespace vellumtide
