// Splice application in one pass, and the separator-comma scan.
#include "edit/splice.hpp"

#include <algorithm>

#include "edit/editor_contract.hpp"
#include "edit/utf8.hpp"

namespace vellumtide {
namespace {

// A range with start == end passes, and so does an end equal to `bound`, so two splices may touch.
// The range checks come first, which keeps the boundary checks to offsets no larger than `bound`.
bool fits(std::string_view text, const Splice& splice, std::uint64_t bound) {
    return splice.end <= bound && splice.start <= splice.end && is_character_boundary(text, splice.start) &&
           is_character_boundary(text, splice.end);
}

}  // namespace

Result<std::string> apply_splices(std::string_view text, SpliceList splices) {
    // Stable, because insertions at one offset compare equal and must keep the caller's order. The
    // end as second key puts an insertion at 5 before a replacement of [5, 8); the other way
    // round, the check below would meet end 8 with bound 5 and refuse the pair.
    std::stable_sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    // Checked from the last splice to the first, each must end at or before the start of the one after it.
    std::uint64_t bound = text.size();
    std::size_t added = 0;
    for (auto splice = splices.rbegin(); splice != splices.rend(); ++splice) {
        if (!fits(text, *splice, bound)) return std::unexpected(cannot_preserve_configuration());
        bound = splice->start;
        added += splice->replacement.size();
    }
    // Valid lists are ordered and disjoint, so the result is built front to back in one pass.
    std::string result;
    // Removed bytes are not subtracted, so this is an upper bound and the appends below need no
    // further allocation.
    result.reserve(text.size() + added);
    std::uint64_t copied = 0;
    for (const Splice& splice : splices) {
        result.append(text.substr(copied, splice.start - copied));
        result.append(splice.replacement);
        copied = splice.end;
    }
    result.append(text.substr(copied));
    return result;
}

Result<ByteRange> find_separator_comma(std::string_view text, std::uint64_t from, std::uint64_t to,
                                       SlashComments slash_comments) {
    to = std::min<std::uint64_t>(to, text.size());
    std::uint64_t i = from;
    while (i < to) {
        const char c = text[i];
        if (c == ',') return ByteRange{i, i + 1};
        // Cut at `to`, so a block comment that closes only beyond `to` counts as unclosed and is
        // refused.
        const std::string_view rest = text.substr(i, to - i);
        if (slash_comments == SlashComments::skipped && rest.size() >= 2 && rest.starts_with("/*")) {
            const std::size_t close = rest.find("*/", 2);
            if (close == std::string_view::npos) return std::unexpected(cannot_preserve_configuration());
            i += close + 2;
            continue;
        }
        if (slash_comments == SlashComments::skipped && rest.size() >= 2 && rest.starts_with("//")) {
            const std::size_t line_end = rest.find_first_of("\n\r");
            i = line_end == std::string_view::npos ? to : i + line_end;
            continue;
        }
        if (c == '#') {
            // Only a line feed ends this comment; a lone carriage return stays inside it, unlike
            // in the "//" case.
            const std::size_t line_feed = rest.find('\n');
            i = line_feed == std::string_view::npos ? to : i + line_feed;
            continue;
        }
        const std::size_t length = utf8_sequence_length(rest);
        // A length of 0 still moves on by one byte, so the loop cannot stall.
        i += length == 0 ? 1 : length;
    }
    return std::unexpected(cannot_preserve_configuration());
}

}  // namespace vellumtide
