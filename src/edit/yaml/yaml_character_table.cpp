// The character-to-byte cursor: an ASCII check at memory speed, then walks forward eight ASCII
// bytes at a time and one byte at a time elsewhere.
#include "edit/yaml/yaml_character_table.hpp"

#include <algorithm>

#include "edit/byte_words.hpp"
#include "edit/utf8.hpp"

namespace vellumtide {
namespace {

// Checked in blocks with one branch each, so that the loop inside a block vectorizes.
bool is_ascii(std::string_view text) {
    constexpr std::size_t block = 4096;
    for (std::size_t at = 0; at < text.size(); at += block) {
        const std::size_t end = std::min(text.size(), at + block);
        unsigned char bits = 0;
        for (std::size_t i = at; i < end; ++i) bits |= static_cast<unsigned char>(text[i]);
        if ((bits & 0x80) != 0) return false;
    }
    return true;
}

bool is_continuation_at(std::string_view text, std::uint64_t at) {
    return is_utf8_continuation(static_cast<unsigned char>(text[at]));
}

bool eight_ascii_bytes_at(std::string_view text, std::uint64_t at) {
    return byte_words::all_ascii(byte_words::load(text.data() + at));
}

}  // namespace

YamlCharacterTable::YamlCharacterTable(std::string_view text) : text_(text), ascii_(is_ascii(text)) {
    while (byte_ < text_.size() && is_continuation_at(text_, byte_)) ++byte_;
}

std::uint64_t YamlCharacterTable::walk_to(std::uint64_t position) const {
    const std::uint64_t size = text_.size();
    while (character_ < position && byte_ < size) {
        if (position - character_ >= 8 && size - byte_ >= 8 && eight_ascii_bytes_at(text_, byte_)) {
            character_ += 8;
            byte_ += 8;
        } else {
            ++character_;
            ++byte_;
        }
        while (byte_ < size && is_continuation_at(text_, byte_)) ++byte_;
    }
    // Going back: the previous character starts at the previous byte that is no continuation.
    while (character_ > position) {
        --character_;
        --byte_;
        while (is_continuation_at(text_, byte_)) --byte_;
    }
    return byte_;
}

}  // namespace vellumtide
