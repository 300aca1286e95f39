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

// The high bit of each byte of `word` below `bound` (at most 0x80), or equal to `byte`. A flag
// may leak into the bytes above a flagged byte through the borrow, but the lowest flag is always
// exact, and only the first one is ever used.
[[nodiscard]] constexpr std::uint64_t first_below(std::uint64_t word, unsigned char bound) {
    return (word - ones * bound) & ~word & highs;
}
[[nodiscard]] constexpr std::uint64_t first_equal(std::uint64_t word, unsigned char byte) {
    return first_below(word ^ (ones * byte), 1);
}

[[nodiscard]] inline std::uint64_t load(const char* data) {
    std::uint64_t word;
    std::memcpy(&word, data, 8);
    return word;
}

// Position of the byte of the lowest flag.
[[nodiscard]] constexpr std::size_t first_flagged(std::uint64_t flags) {
    return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
}

constexpr bool available = std::endian::native == std::endian::little;

}  // namespace swar

// Offset of the first byte at or after `from` that is not a space, or the text's size.
[[nodiscard]] inline std::size_t skip_spaces(std::string_view text, std::size_t from) {
    const char* data = text.data();
    const std::size_t size = text.size();
    if constexpr (swar::available) {
        while (from + 8 <= size) {
            const std::uint64_t not_space = swar::load(data + from) ^ (swar::ones * ' ');
            if (not_space != 0) return from + swar::first_flagged(not_space);
            from += 8;
        }
    }
    while (from < size && data[from] == ' ') ++from;
    return from;
}

// Offset of the first byte at or after `from` that is not blank space, or the text's size. Runs
// of spaces, the bulk of indentation, go eight bytes at a time; the other blank bytes one by one.
[[nodiscard]] inline std::size_t skip_json_blank(std::string_view text, std::size_t from) {
    for (;;) {
        from = skip_spaces(text, from);
        if (from >= text.size() || !is_json_blank(static_cast<unsigned char>(text[from]))) return from;
        ++from;
    }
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
                swar::first_equal(word, '"') | swar::first_equal(word, '\\') | swar::first_below(word, 0x20);
            if (found != 0) return from + swar::first_flagged(found);
            from += 8;
        }
    }
    while (from < size && !ends_plain_string_run(static_cast<unsigned char>(data[from]))) ++from;
    return from;
}

// Offset of the first byte at or after `from` that equals `first` or `second`, or the text's size.
[[nodiscard]] inline std::size_t find_either_byte(std::string_view text, std::size_t from, char first, char second) {
    const char* data = text.data();
    const std::size_t size = text.size();
    if constexpr (swar::available) {
        while (from + 8 <= size) {
            const std::uint64_t word = swar::load(data + from);
            const std::uint64_t found = swar::first_equal(word, static_cast<unsigned char>(first)) |
                                        swar::first_equal(word, static_cast<unsigned char>(second));
            if (found != 0) return from + swar::first_flagged(found);
            from += 8;
        }
    }
    while (from < size && data[from] != first && data[from] != second) ++from;
    return from;
}

// Offset of the line feed or carriage return that ends the line comment running at `from`, or
// the text's size.
[[nodiscard]] inline std::size_t find_line_end(std::string_view text, std::size_t from) {
    return find_either_byte(text, from, '\n', '\r');
}

// Offset of the first "*/" at or after `from`, or the text's size.
[[nodiscard]] inline std::size_t find_block_comment_end(std::string_view text, std::size_t from) {
    for (;;) {
        from = find_either_byte(text, from, '*', '*');
        if (from + 1 >= text.size()) return text.size();
        if (text[from + 1] == '/') return from;
        ++from;
    }
}

}  // namespace vellumtide
