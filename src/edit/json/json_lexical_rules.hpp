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

// Offset of the first byte at or after `from` that is not blank space, or the text's size.
[[nodiscard]] inline std::size_t skip_json_blank(std::string_view text, std::size_t from) {
    while (from < text.size() && is_json_blank(static_cast<unsigned char>(text[from]))) ++from;
    return from;
}

[[nodiscard]] constexpr bool ends_plain_string_run(unsigned char byte) {
    return byte == '"' || byte == '\\' || byte < 0x20;
}

// Offset of the first byte at or after `from` that is a quotation mark, a backslash or a control
// byte (below 0x20), or the text's size. Looks at eight bytes at a time where it can.
[[nodiscard]] inline std::size_t find_string_special(std::string_view text, std::size_t from) {
    const char* data = text.data();
    const std::size_t size = text.size();
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t highs = 0x8080808080808080ULL;
        while (from + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, data + from, 8);
            // A byte is flagged when it equals '"' or '\\', or is below 0x20. Borrows can flag
            // bytes above a true match only, so the lowest flag is exact.
            const std::uint64_t quote = word ^ (ones * '"');
            const std::uint64_t backslash = word ^ (ones * '\\');
            const std::uint64_t flags = ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) |
                                        ((word - ones * 0x20) & ~word);
            const std::uint64_t found = flags & highs;
            if (found != 0) return from + static_cast<std::size_t>(std::countr_zero(found) / 8);
            from += 8;
        }
    }
    while (from < size && !ends_plain_string_run(static_cast<unsigned char>(data[from]))) ++from;
    return from;
}

}  // namespace vellumtide
