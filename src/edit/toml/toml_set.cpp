// Replacement of a value and insertion of a missing key.
#include "edit/toml/toml_set.hpp"

#include <algorithm>

#include "edit/editor_contract.hpp"
#include "edit/toml/toml_key_rendering.hpp"
#include "edit/toml/toml_value_listing.hpp"

namespace vellumtide {
namespace {

SpliceList one_splice(Splice splice) {
    SpliceList splices;
    splices.push_back(std::move(splice));
    return splices;
}

// Whether `kept` holds a CR LF pair, alone or with the byte kept before it; `before` becomes its
// last byte.
bool holds_crlf(std::string_view kept, char& before) {
    // An empty piece leaves `before` alone, so a CR kept earlier can still meet an LF in a later
    // piece.
    if (kept.empty()) return false;
    if ((before == '\r' && kept.front() == '\n') || kept.find("\r\n") != std::string_view::npos) return true;
    before = kept.back();
    return false;
}

// A new entry at the end of the inline table: after the value that ends last, or just after
// "{" when it has none.
Result<SpliceList> insert_into_inline_table(const KeyPointer& key, const TomlKeyLocation& location,
                                            const TomlNewValue& value) {
    const std::optional<ByteRange> braces = location.inline_table->range();
    if (!braces) return std::unexpected(cannot_preserve_configuration());
    std::optional<std::uint64_t> last_end;
    for (const TomlListedValue& listed : toml_value_listing(*location.inline_table)) {
        const std::optional<ByteRange> range = listed.value.range();
        // The largest end is sought rather than the last one listed, so the result does not depend
        // on the listing order. Values without a range are passed over.
        if (range && (!last_end || range->end >= *last_end)) last_end = range->end;
    }
    // With key `t.b`, value 2 and an inline depth of 1, `t = { a = 1 }` has its last value end at
    // 11 and becomes `t = { a = 1, b = 2 }`. `t = {}` has no value, so the entry goes in at 5
    // without a comma.
    std::string entry = last_end ? ", " : "";
    entry += render_toml_key_path(key, location.inline_depth);
    entry += " = ";
    entry += value.raw_text;
    const std::uint64_t at = last_end.value_or(braces->start + 1);
    return one_splice(Splice{at, at, std::move(entry)});
}

// A new line at the top of the text for the root, or as the first line after the header.
Result<SpliceList> insert_line(std::string_view text, const KeyPointer& key, const TomlKeyLocation& location,
                               const TomlNewValue& value) {
    // `header_start` stays empty for a root key, which is what sends the line to the top of the
    // text.
    TomlLineSite site{.header_depth = location.header_depth};
    if (location.header_depth > 0) {
        const std::optional<ByteRange> header = location.header_table.range();
        if (!header) return std::unexpected(cannot_preserve_configuration());
        site.header_start = header->start;
    }
    return one_splice(toml_line_insertion(text, key, site, value, toml_document_newline(text)));
}

}  // namespace

std::string_view toml_document_newline(std::string_view text) {
    return text.find("\r\n") == std::string_view::npos ? "\n" : "\r\n";
}

Result<SpliceList> plan_toml_value_replacement(TomlValue found, const TomlNewValue& value) {
    const std::optional<ByteRange> range = found.range();
    if (!range) return std::unexpected(cannot_preserve_configuration());
    SpliceList splices;
    // Only the value's own bytes are replaced, so the key, the spacing and a comment after it stay
    // as they are.
    splices.push_back(Splice{range->start, range->end, value.raw_text});
    return splices;
}

// Walks the pieces between the deletions instead of building the shortened text. In `a`, CR, `XX`,
// LF, `b` with 2 to 4 deleted, the pieces end in CR and begin with LF, so the answer is CR LF. The
// list is taken by value because it is sorted here.
std::string_view toml_document_newline(std::string_view text, SpliceList deletions) {
    std::ranges::sort(deletions, {}, &Splice::start);
    char before = '\0';
    std::uint64_t kept_from = 0;
    for (const Splice& deletion : deletions) {
        // The strict comparison skips empty pieces and keeps the unsigned subtraction from
        // wrapping.
        if (deletion.start > kept_from && holds_crlf(text.substr(kept_from, deletion.start - kept_from), before)) {
            return "\r\n";
        }
        // The position never moves back, and the cap at the text size keeps the last `substr` from
        // throwing.
        kept_from = std::min<std::uint64_t>(std::max(kept_from, deletion.end), text.size());
    }
    return holds_crlf(text.substr(kept_from), before) ? "\r\n" : "\n";
}

Splice toml_line_insertion(std::string_view text, const KeyPointer& key, TomlLineSite site, const TomlNewValue& value,
                           std::string_view newline) {
    // Offset 0 lies ahead of every header, so a line written there belongs to the root.
    std::uint64_t at = 0;
    std::string line;
    if (site.header_start) {
        const std::size_t line_feed = text.find('\n', *site.header_start);
        if (line_feed == std::string_view::npos) {
            at = text.size();
            // The header is on the last line and has no line end, so one is written first: `[a]`
            // gets its insertion at 3, starting with the newline. In `[a]` followed by LF the line
            // goes in at 4 instead.
            line = newline;
        } else {
            at = line_feed + 1;
        }
    }
    line += render_toml_key_path(key, site.header_depth);
    line += " = ";
    line += value.raw_text;
    line += newline;
    // Start and end are equal, so nothing is overwritten. The offset counts in `text` as passed,
    // which lets a table replacement put this splice in one list with its deletions.
    return Splice{at, at, std::move(line)};
}

Result<SpliceList> plan_toml_insertion(std::string_view text, const KeyPointer& key, const TomlKeyLocation& location,
                                       const TomlNewValue& value) {
    // An inline table on the path takes precedence over any header, since the new entry has to
    // land between its braces.
    if (location.inline_table) return insert_into_inline_table(key, location, value);
    return insert_line(text, key, location, value);
}

}  // namespace vellumtide
