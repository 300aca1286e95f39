// toml_line_range, with the Unicode White_Space property for what may follow the range.
#include "edit/toml/toml_line_range.hpp"

#include "edit/utf8.hpp"

namespace vellumtide {
namespace {

// Widens a range to the start of its first line and decides how far past its end to go. The rest
// of the last line is decoded one UTF-8 character at a time and tested against this set, so a
// no-break space counts as blank. A malformed sequence counts as text and keeps the tail.
bool is_white_space(char32_t c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680) return true;
    if (c >= 0x2000 && c <= 0x200A) return true;
    return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The scalar value of the well-formed sequence of `length` bytes at the start of `bytes`.
char32_t decode(std::string_view bytes, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (length == 1) return byte(0);
    // The mask strips the length bits of the lead byte: C2 A0 gives 0x02, then 0x02 << 6 | 0x20 =
    // 0xA0.
    char32_t c = byte(0) & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
    return c;
}

bool only_white_space(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = utf8_sequence_length(bytes.substr(i));
        if (length == 0 || !is_white_space(decode(bytes.substr(i), length))) return false;
        i += length;
    }
    return true;
}

}  // namespace

ByteRange toml_line_range(std::string_view text, std::uint64_t start, std::uint64_t end) {
    // rfind includes its start position, hence start - 1; at 0 that would wrap and search the
    // whole text.
    const std::size_t line_feed_before = start == 0 ? std::string_view::npos : text.rfind('\n', start - 1);
    const std::uint64_t line_start = line_feed_before == std::string_view::npos ? 0 : line_feed_before + 1;
    const std::size_t line_feed_after = text.find('\n', end);
    const std::uint64_t line_end = line_feed_after == std::string_view::npos ? text.size() : line_feed_after + 1;
    // The tested tail includes the line feed, itself white space; an empty tail passes too.
    if (only_white_space(text.substr(end, line_end - end))) return ByteRange{line_start, line_end};
    return ByteRange{line_start, end};
}

}  // namespace vellumtide
