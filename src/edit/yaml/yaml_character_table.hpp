// Character positions of the event parser turned into byte offsets of the parsed text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vellumtide {

// One entry per character holding the byte offset where it starts, then the text length.
// An all-ASCII text needs no entries (positions are offsets); texts below 4 GiB use 32-bit entries.
class YamlCharacterTable {
public:
    explicit YamlCharacterTable(std::string_view text);

    // The byte offset of character `position`; positions at or past the end give the text length.
    [[nodiscard]] std::uint64_t byte_offset(std::uint64_t position) const {
        if (ascii_) return position < length_ ? position : length_;
        if (!narrow_.empty()) return position < narrow_.size() ? narrow_[position] : length_;
        return position < wide_.size() ? wide_[position] : length_;
    }

private:
    std::uint64_t length_;
    bool ascii_ = true;
    std::vector<std::uint32_t> narrow_;
    std::vector<std::uint64_t> wide_;
};

}  // namespace vellumtide
