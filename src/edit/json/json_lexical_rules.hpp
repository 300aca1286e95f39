// The strict byte rules of JSON text: which bytes are blank space between tokens, and which bytes
// end a run of plain string content. A form feed, a vertical tab, a no-break space or a stray
// byte-order mark is not blank space; a raw byte below 0x20 never belongs inside a string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "edit/byte_words.hpp"

namespace vellumtide {

[[nodiscard]] constexpr bool is_json_blank(unsigned char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

// Offset of the first byte at or after `from` that is not a space, or the text's size.
[[nodiscard]] inline std::size_t skip_spaces(std::string_view text, std::size_t from) {
    const char* data = text.data();
    const std::size_t size = text.size();
    if constexpr (byte_words::available) {
        while (from + 8 <= size) {
            const std::uint64_t not_space = byte_words::load(data + from) ^ (byte_words::ones * ' ');
            if (not_space != 0) return from + byte_words::first_flagged(not_space);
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
    if constexpr (byte_words::available) {
        while (from + 8 <= size) {
            const std::uint64_t word = byte_words::load(data + from);
            const std::uint64_t found = byte_words::bytes_equal_to(word, '"') |
                                        byte_words::bytes_equal_to(word, '\\') | byte_words::bytes_below(word, 0x20);
            if (found != 0) return from + byte_words::first_flagged(found);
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
    if constexpr (byte_words::available) {
        while (from + 8 <= size) {
            const std::uint64_t word = byte_words::load(data + from);
            const std::uint64_t found = byte_words::bytes_equal_to(word, static_cast<unsigned char>(first)) |
                                        byte_words::bytes_equal_to(word, static_cast<unsigned char>(second));
            if (found != 0) return from + byte_words::first_flagged(found);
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
