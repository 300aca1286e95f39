// locate_toml_key and the plain pointer lookup used to check an edited text.
#include "edit/toml/toml_key_location.hpp"

namespace vellumtide {
namespace {

// Where an item that cannot be entered starts: its value's first character, or the "[" of
// the first header of an array of tables; 0 when the model has no range for it.
std::size_t start_of(TomlItem item) {
    std::optional<ByteRange> range;
    switch (item.kind()) {
        case TomlItemKind::value:
            range = item.value().range();
            break;
        case TomlItemKind::array_of_tables:
            range = item.array_of_tables().range();
            break;
        case TomlItemKind::table:
            range = item.table().range();
            break;
        case TomlItemKind::none:
            break;
    }
    return range ? range->start : 0;
}

bool has_own_header(TomlItem item) {
    return item.kind() == TomlItemKind::table && !item.table().implicit() && !item.table().dotted();
}

bool is_literal_inline_table(TomlItem item) {
    return item.kind() == TomlItemKind::value && item.value().kind() == TomlValueKind::inline_table &&
           !item.value().as_table().dotted();
}

}  // namespace

Result<TomlKeyLocation> locate_toml_key(const TomlDocument& document, std::string_view text, const KeyPointer& key) {
    TomlKeyLocation location{.header_table = document.root()};
    TomlTable mapping = document.root();
    for (std::size_t i = 0; i < key.size(); ++i) {
        const TomlItem item = mapping.find(key[i]);
        if (item.kind() == TomlItemKind::none) {
            location.found_segments = i;
            return location;
        }
        if (i + 1 == key.size()) {
            location.outcome = TomlKeyOutcome::found;
            location.found = item;
            return location;
        }
        if (has_own_header(item)) {
            location.header_table = item.table();
            location.header_depth = i + 1;
        }
        if (is_literal_inline_table(item)) {
            location.inline_table = item.value().as_table();
            location.inline_depth = i + 1;
        }
        const std::optional<TomlTable> next = item.as_mapping();
        if (!next) {
            return std::unexpected(EditError::at_offset("expected a mapping at the parent key", text, start_of(item)));
        }
        mapping = *next;
    }
    return location;  // not reached: the key has a segment, and the last one returns above
}

TomlItem look_up_toml_pointer(const TomlDocument& document, std::span<const std::string> pointer) {
    TomlItem item;
    std::optional<TomlTable> mapping = document.root();
    for (const std::string& segment : pointer) {
        if (!mapping) return TomlItem();
        item = mapping->find(segment);
        if (item.kind() == TomlItemKind::none) return item;
        mapping = item.as_mapping();
    }
    return item;
}

}  // namespace vellumtide
