// Splice application, the copy made in parts at the same time, and the separator-comma scan.
#include "edit/splice.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "edit/editor_contract.hpp"
#include "edit/parallel_parts.hpp"
#include "edit/utf8.hpp"

namespace vellumtide {
namespace {

bool fits(std::string_view text, const Splice& splice, std::uint64_t bound) {
    return splice.end <= bound && splice.start <= splice.end && is_character_boundary(text, splice.start) &&
           is_character_boundary(text, splice.end);
}

// Copies the bytes [offset, offset + length) of the pieces laid end to end to `out`.
void copy_pieces(std::span<const std::string_view> pieces, std::size_t offset, std::size_t length, char* out) {
    std::size_t piece_start = 0;
    for (const std::string_view piece : pieces) {
        const std::size_t piece_end = piece_start + piece.size();
        const std::size_t from = std::max(offset, piece_start);
        const std::size_t to = std::min(offset + length, piece_end);
        if (from < to) std::memcpy(out + (from - offset), piece.data() + (from - piece_start), to - from);
        piece_start = piece_end;
    }
}

}  // namespace

Result<std::string> apply_splices(std::string_view text, SpliceList splices) {
    std::stable_sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    // Checked from the last splice to the first, each must end at or before the start of the one after it.
    std::uint64_t bound = text.size();
    std::size_t added = 0;
    std::size_t removed = 0;
    for (auto splice = splices.rbegin(); splice != splices.rend(); ++splice) {
        if (!fits(text, *splice, bound)) return std::unexpected(cannot_preserve_configuration());
        bound = splice->start;
        added += splice->replacement.size();
        removed += splice->end - splice->start;
    }
    // Valid lists are ordered and disjoint: the result is the kept text and the replacements in
    // turn, copied in parts at the same time.
    std::vector<std::string_view> pieces;
    pieces.reserve(2 * splices.size() + 1);
    std::uint64_t kept_from = 0;
    for (const Splice& splice : splices) {
        pieces.push_back(text.substr(kept_from, splice.start - kept_from));
        pieces.push_back(splice.replacement);
        kept_from = splice.end;
    }
    pieces.push_back(text.substr(kept_from));
    // The size given to the filling call may be the larger capacity, so the one asked for is used.
    const std::size_t size = text.size() - removed + added;
    std::string result;
    result.resize_and_overwrite(size, [&](char* data, std::size_t) {
        (void)run_in_parts(size, [&](std::size_t offset, std::size_t length) {
            copy_pieces(pieces, offset, length, data + offset);
            return PartOutcome::complete;
        });
        return size;
    });
    return result;
}

Result<ByteRange> find_separator_comma(std::string_view text, std::uint64_t from, std::uint64_t to,
                                       SlashComments slash_comments) {
    to = std::min<std::uint64_t>(to, text.size());
    std::uint64_t i = from;
    while (i < to) {
        const char c = text[i];
        if (c == ',') return ByteRange{i, i + 1};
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
            const std::size_t line_feed = rest.find('\n');
            i = line_feed == std::string_view::npos ? to : i + line_feed;
            continue;
        }
        const std::size_t length = utf8_sequence_length(rest);
        i += length == 0 ? 1 : length;
    }
    return std::unexpected(cannot_preserve_configuration());
}

}  // namespace vellumtide
