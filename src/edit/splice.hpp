// Byte-range replacements of a configuration text, and the comma search between two elements.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "edit/edit_error.hpp"

namespace vellumtide {

struct Splice {
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // start == end inserts before `start`
    std::string replacement;
};

using SpliceList = std::vector<Splice>;

struct ByteRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

enum class SlashComments { skipped, ordinary };

// Applies all splices at once; refuses overlaps, out-of-range ends and cuts inside a character.
[[nodiscard]] Result<std::string> apply_splices(std::string_view text, SpliceList splices);

// Finds the comma in [from, to) that separates two elements, passing over "#" comments and,
// when asked, "//" and "/* */" comments. Refuses when there is none.
[[nodiscard]] Result<ByteRange> find_separator_comma(std::string_view text, std::uint64_t from, std::uint64_t to,
                                                     SlashComments slash_comments);

}  // namespace vellumtide
