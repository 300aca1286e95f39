// Character positions of the event parser turned into byte offsets of the parsed text.
#pragma once

#include <cstdint>
#include <string_view>

namespace vellumtide {

// Character `k` starts at the k-th byte that is not a UTF-8 continuation byte; positions at or
// past the last character give the text length. An all-ASCII text needs no mapping (positions
// are offsets); any other text is walked by a cursor that stays where the last lookup left it, so
// positions asked in text order, as the parser reports them, cost one pass over the text in all
// and no memory.
class YamlCharacterTable {
public:
    explicit YamlCharacterTable(std::string_view text);

    // The byte offset where character `position` starts.
    [[nodiscard]] std::uint64_t byte_offset(std::uint64_t position) const {
        if (ascii_) return position < text_.size() ? position : text_.size();
        return walk_to(position);
    }

private:
    std::uint64_t walk_to(std::uint64_t position) const;

    std::string_view text_;
    bool ascii_;
    // The cursor: a character and the byte where it starts (the text length past the last one).
    mutable std::uint64_t character_ = 0;
    mutable std::uint64_t byte_ = 0;
};

}  // namespace vellumtide
