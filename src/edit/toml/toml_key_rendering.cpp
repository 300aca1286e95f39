// render_toml_key: the form of a segment is chosen from the characters it holds.
#include "edit/toml/toml_key_rendering.hpp"

#include <algorithm>

#include "edit/toml/toml_characters.hpp"

namespace vellumtide {
namespace {

// Turns segments of a key pointer into text that a TOML parser reads back as the same keys. A
// segment that cannot stay bare is scanned once by classify, and its flags choose between copying
// it unchanged inside single quotes and escaping it through basic_string. No state is kept between
// calls, so a path is its segments rendered independently.
struct SegmentCharacters {
    bool control = false;  // U+0000 to U+001F other than tab, or U+007F
    bool backslash = false;
    bool double_quote = false;
    bool single_quote = false;
};

SegmentCharacters classify(std::string_view segment) {
    SegmentCharacters found;
    for (const char c : segment) {
        if (toml_detail::is_forbidden_control(c)) found.control = true;
        if (c == '\\') found.backslash = true;
        if (c == '"') found.double_quote = true;
        if (c == '\'') found.single_quote = true;
    }
    return found;
}

void append_escaped(std::string& out, char c) {
    constexpr char hex[] = "0123456789ABCDEF";
    switch (c) {
        case '\b': out += "\\b"; return;
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\f': out += "\\f"; return;
        case '\r': out += "\\r"; return;
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        default: break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
        out += "\\u00";
        out += hex[byte >> 4];
        out += hex[byte & 0xF];
        return;
    }
    out += c;
}

std::string basic_string(std::string_view segment) {
    std::string out = "\"";
    for (const char c : segment) append_escaped(out, c);
    out += '"';
    return out;
}

}  // namespace

std::string render_toml_key(std::string_view segment) {
    // all_of is true for an empty segment, which must be written as a pair of quotes.
    if (!segment.empty() && std::ranges::all_of(segment, toml_detail::is_bare_key_character)) {
        return std::string(segment);
    }
    const SegmentCharacters found = classify(segment);
    // Literal strings have no escapes, so a single quote or control character rules them out: a\b
    // becomes 'a\b'.
    if (!found.control && (found.backslash || found.double_quote) && !found.single_quote) {
        return "'" + std::string(segment) + "'";
    }
    return basic_string(segment);
}

std::string render_toml_key_path(const KeyPointer& key, std::size_t first) {
    std::string text;
    for (std::size_t i = first; i < key.size(); ++i) {
        if (i > first) text += '.';
        text += render_toml_key(key[i]);
    }
    return text;
}

}  // namespace vellumtide
