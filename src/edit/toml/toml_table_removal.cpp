// collect_table_removals, walked with an explicit stack so that no depth of tables recurses.
#include "edit/toml/toml_table_removal.hpp"

#include <vector>

#include "edit/editor_contract.hpp"
#include "edit/toml/toml_line_range.hpp"
#include "edit/toml/toml_value_listing.hpp"

namespace vellumtide {
namespace {

// Just past the "]" that closes the header starting at `start`: the last "]" outside quotes
// before a "#" comment or the line end.
Result<std::uint64_t> header_end(std::string_view text, std::uint64_t start) {
    const std::size_t line_feed = text.find('\n', start);
    const std::uint64_t stop = line_feed == std::string_view::npos ? text.size() : line_feed;
    if (start >= stop || text[start] != '[') return std::unexpected(cannot_preserve_configuration());
    std::optional<std::uint64_t> end;
    char quote = 0;  // the quote that opened the current quoted part, or 0 outside quotes
    for (std::uint64_t i = start; i < stop; ++i) {
        const char c = text[i];
        if (quote == '"' && c == '\\') {
            ++i;
        } else if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '#') {
            break;
        } else if (c == ']') {
            end = i + 1;
        }
    }
    if (!end) return std::unexpected(cannot_preserve_configuration());
    return *end;
}

void delete_lines(std::string_view text, std::uint64_t start, std::uint64_t end, SpliceList& splices) {
    const ByteRange range = toml_line_range(text, start, end);
    splices.push_back(Splice{range.start, range.end, {}});
}

// What the walk still has to visit: a table to delete, or a dotted table whose values were
// listed with its parent but whose headed sub-tables must go as well.
struct Pending {
    enum class Kind : std::uint8_t { table, dotted_table } kind;
    TomlTable table;
};

void push_item(TomlItem item, std::vector<Pending>& pending) {
    switch (item.kind()) {
        case TomlItemKind::table:
            pending.push_back(Pending{Pending::Kind::table, item.table()});
            return;
        case TomlItemKind::array_of_tables:
            for (const TomlTable table : item.array_of_tables().tables()) {
                pending.push_back(Pending{Pending::Kind::table, table});
            }
            return;
        case TomlItemKind::value:
        case TomlItemKind::none:
            return;
    }
}

// The sub-tables of `table` still to visit: dotted ones only for what lies below them.
void push_sub_tables(TomlTable table, std::vector<Pending>& pending) {
    for (const TomlEntry entry : table.entries()) {
        const TomlItem item = entry.item();
        if (item.kind() == TomlItemKind::table && item.table().dotted()) {
            pending.push_back(Pending{Pending::Kind::dotted_table, item.table()});
        } else {
            push_item(item, pending);
        }
    }
}

Result<void> delete_table_lines(std::string_view text, TomlTable table, SpliceList& splices) {
    if (!table.implicit() && !table.dotted()) {
        const std::optional<ByteRange> range = table.range();
        if (!range) return std::unexpected(cannot_preserve_configuration());
        Result<std::uint64_t> end = header_end(text, range->start);
        if (!end) return forward_error(end);
        delete_lines(text, range->start, *end, splices);
    }
    for (const TomlListedValue& listed : toml_value_listing(table)) {
        const std::optional<ByteRange> value = listed.value.range();
        if (!value) return std::unexpected(cannot_preserve_configuration());
        delete_lines(text, listed.key_start, value->end, splices);
    }
    return {};
}

}  // namespace

Result<void> collect_table_removals(std::string_view text, TomlItem item, SpliceList& splices) {
    std::vector<Pending> pending;
    push_item(item, pending);
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        if (next.kind == Pending::Kind::table) {
            Result<void> deleted = delete_table_lines(text, next.table, splices);
            if (!deleted) return deleted;
        }
        push_sub_tables(next.table, pending);
    }
    return {};
}

}  // namespace vellumtide
