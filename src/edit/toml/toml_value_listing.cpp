// The value listing, walked with an explicit stack of entry cursors.
#include "edit/toml/toml_value_listing.hpp"

namespace vellumtide {
namespace {

// The dotted table an entry holds, if any.
std::optional<TomlTable> dotted_table(TomlItem item) {
    switch (item.kind()) {
        case TomlItemKind::table:
            if (item.table().dotted()) return item.table();
            return std::nullopt;
        case TomlItemKind::value:
            // The kind is tested first, so as_table() is asked only of an inline table. One that
            // is not dotted gives nullopt and is listed whole, as a single value.
            if (item.value().kind() == TomlValueKind::inline_table && item.value().as_table().dotted()) {
                return item.value().as_table();
            }
            return std::nullopt;
        case TomlItemKind::none:
        case TomlItemKind::array_of_tables:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::vector<TomlListedValue> toml_value_listing(TomlTable table) {
    using Cursor = TomlNodeRange<TomlEntry>::iterator;
    struct Level {
        Cursor next;
        Cursor end;
    };
    std::vector<TomlListedValue> listing;
    // Holds one entry fewer than `levels`, since the starting table has no entry of its own; hence
    // the empty check when its level is popped.
    std::vector<TomlEntry> path;  // the entries of the dotted tables being visited
    std::vector<Level> levels{{table.entries().begin(), table.entries().end()}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.end) {
            levels.pop_back();
            if (!path.empty()) path.pop_back();
            continue;
        }
        const TomlEntry entry = *level.next;
        // Advance before descending: the push_back below may reallocate `levels` and leave `level`
        // dangling, and the parent must resume after this entry.
        ++level.next;
        const TomlItem item = entry.item();
        if (const std::optional<TomlTable> dotted = dotted_table(item)) {
            path.push_back(entry);
            levels.push_back(Level{dotted->entries().begin(), dotted->entries().end()});
            continue;
        }
        if (item.kind() != TomlItemKind::value) continue;
        // Copied, as later siblings still need `path`: for a.b = 1 and a.c = 2, `path` stays [a]
        // while the listing gets [a, b], then [a, c].
        std::vector<TomlEntry> key_path = path;
        key_path.push_back(entry);
        listing.push_back(TomlListedValue{std::move(key_path), entry.written_key_start(), item.value()});
    }
    return listing;
}

}  // namespace vellumtide
