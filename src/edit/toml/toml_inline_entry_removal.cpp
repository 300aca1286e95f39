// remove_inline_entry: the entry is found among the value ranges of the inline table's listing.
#include "edit/toml/toml_inline_entry_removal.hpp"

#include <algorithm>
#include <vector>

#include "edit/editor_contract.hpp"
#include "edit/toml/toml_value_listing.hpp"

namespace vellumtide {
namespace {

// Removes one entry of an inline table by queuing deletions in the splice list; the text itself is
// not touched here. The value ranges, sorted by position, give the entry's neighbours, and these
// bound the searches for separating commas and for the start of the key. Blanks and comments
// around the entry stay, and whatever cannot be located with certainty is refused.
bool is_inline_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Neighbours are later taken as index i - 1 and i + 1, so the order must be that of the text. One
// value without a range of its own refuses the whole removal, since its place among the others is
// unknown.
Result<std::vector<ByteRange>> sorted_value_ranges(TomlTable table) {
    std::vector<ByteRange> ranges;
    for (const TomlListedValue& listed : toml_value_listing(table)) {
        const std::optional<ByteRange> range = listed.value.range();
        if (!range) return std::unexpected(cannot_preserve_configuration());
        ranges.push_back(*range);
    }
    std::ranges::sort(ranges, [](ByteRange a, ByteRange b) { return a.start != b.start ? a.start < b.start : a.end < b.end; });
    return ranges;
}

// From `from` towards `value_start`, past blanks and whole comment lines: where the entry's
// key begins.
Result<std::uint64_t> entry_start(std::string_view text, std::uint64_t from, std::uint64_t value_start) {
    std::uint64_t i = from;
    while (true) {
        while (i < value_start && is_inline_blank(text[i])) ++i;
        // In "{ # note", a line feed and " a = 1 }", the scan from 1 meets the "#" at 2, resumes
        // after the line feed at 8 and returns 10, the "a".
        if (i >= value_start || text[i] != '#') return i;
        const std::size_t line_feed = text.find('\n', i);
        if (line_feed == std::string_view::npos || line_feed >= value_start) {
            return std::unexpected(cannot_preserve_configuration());
        }
        i = line_feed + 1;
    }
}

}  // namespace

Result<void> remove_inline_entry(std::string_view text, TomlTable table, ByteRange value, SpliceList& splices) {
    Result<std::vector<ByteRange>> ranges = sorted_value_ranges(table);
    if (!ranges) return forward_error(ranges);
    const auto found = std::ranges::find(*ranges, value);
    const std::optional<ByteRange> braces = table.range();
    if (found == ranges->end() || !braces) return std::unexpected(cannot_preserve_configuration());
    const auto i = static_cast<std::size_t>(found - ranges->begin());

    std::optional<ByteRange> previous_comma;
    std::uint64_t scan_from = braces->start + 1;
    if (i > 0) {
        Result<ByteRange> comma =
            find_separator_comma(text, (*ranges)[i - 1].end, value.start, SlashComments::ordinary);
        if (!comma) return forward_error(comma);
        previous_comma = *comma;
        scan_from = comma->end;
    }
    Result<std::uint64_t> start = entry_start(text, scan_from, value.start);
    if (!start) return forward_error(start);
    splices.push_back(Splice{*start, value.end, {}});

    // A following entry gives up the comma before it, so the previous comma still separates the
    // neighbours: removing b from {a=1, b=2, c=3} keeps the comma after a.
    if (i + 1 < ranges->size()) {
        Result<ByteRange> comma =
            find_separator_comma(text, value.end, (*ranges)[i + 1].start, SlashComments::ordinary);
        if (!comma) return forward_error(comma);
        splices.push_back(Splice{comma->start, comma->end, {}});
        return {};
    }
    // For the last entry the comma before it goes instead, or it would be left dangling; a sole
    // entry has none.
    if (previous_comma) splices.push_back(Splice{previous_comma->start, previous_comma->end, {}});
    // A trailing comma is optional, so not finding one is no error. The search stops before the
    // closing brace.
    Result<ByteRange> trailing = find_separator_comma(text, value.end, braces->end - 1, SlashComments::ordinary);
    if (trailing) splices.push_back(Splice{trailing->start, trailing->end, {}});
    return {};
}

}  // namespace vellumtide
