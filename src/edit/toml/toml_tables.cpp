// Table rules: a key is defined once, a table by one header, dotted keys extend only tables
// they made themselves (or implicit ones), inline tables and static arrays are closed.
#include "edit/toml/toml_tables.hpp"

#include <algorithm>

namespace vellumtide::toml_detail {

std::uint32_t TableBuilder::new_table(TableOrigin origin) {
    return store_.tables.push(empty_table_node(origin));
}

void TableBuilder::keep_key(std::uint32_t entry, const KeySegment& segment) {
    store_.entries[entry].key_text = segment.form;
    if (segment.form == KeyText::decoded) store_.decoded_keys.add(entry, segment.key);
}

std::uint32_t TableBuilder::add_entry(std::uint32_t table, const KeySegment& segment, TomlItemKind kind,
                                      std::uint32_t item) {
    return add_written_entry(table, segment, key_bit(segment.key), segment.start, kind, item);
}

// The number of leading parts of `key` that repeat those of the last header; they name the
// same entries as then.
std::size_t TableBuilder::parts_shared_with_last_header(std::span<const KeySegment> key) const {
    std::size_t depth = 0;
    while (depth < key.size() && depth < last_header_.size() &&
           store_.key_of(last_header_[depth].entry) == key[depth].key) {
        ++depth;
    }
    return depth;
}

// The entry of the last part of `key` when the whole key repeats the last header's first
// parts, or no_index.
std::uint32_t TableBuilder::repeated_last_entry(std::span<const KeySegment> key, std::size_t shared) const {
    return shared == key.size() ? last_header_[shared - 1].entry : no_index;
}

// Walks the header's path up to its last part: missing tables become implicit, an array of
// tables stands for its last table, values cannot be entered. The `shared` parts that repeat
// those of the header before lead where they led then: the lines between two headers add
// entries only to the last header's table and below it, never to the tables on its path.
Scan<std::uint32_t> TableBuilder::descend_for_header(std::span<const KeySegment> path, std::size_t shared,
                                                     std::size_t error_offset) {
    const std::size_t depth = std::min(shared, path.size());
    std::uint32_t table = depth == 0 ? 0 : last_header_[depth - 1].table;
    last_header_.resize(depth);
    for (const KeySegment& segment : path.subspan(depth)) {
        const std::uint32_t found = store_.find_entry(table, segment.key);
        if (found == no_index) {
            const std::uint32_t child = new_table(TableOrigin::implicit);
            last_header_.push_back(HeaderStep{add_entry(table, segment, TomlItemKind::table, child), child});
            table = child;
            continue;
        }
        const EntryNode& entry = store_.entries[found];
        switch (entry.item_kind) {
            case TomlItemKind::table:
                table = entry.item;
                break;
            case TomlItemKind::array_of_tables:
                table = store_.arrays_of_tables[entry.item].last_table;
                break;
            case TomlItemKind::value:
            case TomlItemKind::none:
                return refuse_at(error_offset);
        }
        last_header_.push_back(HeaderStep{found, table});
    }
    return table;
}

Scan<std::uint32_t> TableBuilder::define_table(std::span<const KeySegment> key, HeaderSpan header) {
    const std::size_t shared = parts_shared_with_last_header(key);
    const std::uint32_t repeated = repeated_last_entry(key, shared);
    const Scan<std::uint32_t> parent = descend_for_header(key.first(key.size() - 1), shared, header.start);
    if (!parent) return parent;
    const KeySegment& last = key.back();
    const std::uint32_t found = repeated != no_index ? repeated : store_.find_entry(*parent, last.key);
    if (found == no_index) {
        const std::uint32_t table = new_table(TableOrigin::header);
        TableNode& node = store_.tables[table];
        node.has_range = true;
        node.start = header.start;
        node.end = header.end;
        last_header_.push_back(HeaderStep{add_entry(*parent, last, TomlItemKind::table, table), table});
        return table;
    }
    EntryNode& entry = store_.entries[found];
    if (entry.item_kind != TomlItemKind::table) return refuse_at(header.start);
    TableNode& node = store_.tables[entry.item];
    // Only a table that a deeper header named, and that no dotted key extended, may still be
    // defined by a header of its own.
    if (node.origin != TableOrigin::implicit || node.header_definition == HeaderDefinition::refused) {
        return refuse_at(header.start);
    }
    node.origin = TableOrigin::header;
    node.has_range = true;
    node.start = header.start;
    node.end = header.end;
    // The table's key is now the one of its own header, written perhaps in another form.
    entry.key_start = last.start;
    entry.key_end = last.end;
    keep_key(found, last);
    last_header_.push_back(HeaderStep{found, entry.item});
    return entry.item;
}

Scan<std::uint32_t> TableBuilder::append_array_table(std::span<const KeySegment> key, HeaderSpan header) {
    // [[a.b]] after [[a.b]] finds the array through the last header, without a lookup.
    const std::size_t shared = parts_shared_with_last_header(key);
    const std::uint32_t repeated = repeated_last_entry(key, shared);
    const Scan<std::uint32_t> parent = descend_for_header(key.first(key.size() - 1), shared, header.start);
    if (!parent) return parent;
    const KeySegment& last = key.back();
    std::uint32_t found = repeated != no_index ? repeated : store_.find_entry(*parent, last.key);
    std::uint32_t array = no_index;
    if (found == no_index) {
        array = store_.arrays_of_tables.push(ArrayOfTablesNode{
            .first_table = no_index, .last_table = no_index, .size = 0, .start = header.start, .end = header.end});
        found = add_entry(*parent, last, TomlItemKind::array_of_tables, array);
    } else if (store_.entries[found].item_kind == TomlItemKind::array_of_tables) {
        array = store_.entries[found].item;
    } else {
        return refuse_at(header.start);
    }
    const std::uint32_t table = new_table(TableOrigin::array_element);
    TableNode& node = store_.tables[table];
    node.has_range = true;
    node.start = header.start;
    node.end = header.end;
    ArrayOfTablesNode& tables = store_.arrays_of_tables[array];
    if (tables.last_table == no_index) {
        tables.first_table = table;
    } else {
        store_.tables[tables.last_table].next_element = table;
    }
    tables.last_table = table;
    ++tables.size;
    last_header_.push_back(HeaderStep{found, table});
    return table;
}

// Walks the first parts of a dotted key: missing tables are made, and only tables that dotted
// keys made (or implicit ones) may be entered.
Scan<std::uint32_t> TableBuilder::descend_for_key(std::uint32_t table, std::span<const KeySegment> key,
                                                  std::size_t error_offset) {
    const TableOrigin origin = store_.tables[table].origin;
    const bool in_inline_table = origin == TableOrigin::inline_literal || origin == TableOrigin::inline_dotted;
    for (const KeySegment& segment : key.first(key.size() - 1)) {
        const std::uint64_t bit = key_bit(segment.key);
        const std::uint32_t found = store_.find_entry(table, segment.key, bit);
        if (found == no_index) {
            if (in_inline_table) {
                // Inside an inline table a dotted key makes an inline table without text of its own.
                const std::uint32_t child = new_table(TableOrigin::inline_dotted);
                ValueNode value = blank_value_node(TomlValueKind::inline_table);
                value.dotted = true;
                value.table = child;
                add_written_entry(table, segment, bit, key.front().start, TomlItemKind::value,
                                  store_.values.push(value));
                table = child;
            } else {
                const std::uint32_t child = new_table(TableOrigin::dotted);
                add_written_entry(table, segment, bit, key.front().start, TomlItemKind::table, child);
                table = child;
            }
            continue;
        }
        const EntryNode& entry = store_.entries[found];
        if (in_inline_table) {
            if (entry.item_kind != TomlItemKind::value) return refuse_at(error_offset);
            const ValueNode& value = store_.values[entry.item];
            if (value.kind != TomlValueKind::inline_table || !value.dotted) return refuse_at(error_offset);
            table = value.table;
            continue;
        }
        if (entry.item_kind != TomlItemKind::table) return refuse_at(error_offset);
        TableNode& child = store_.tables[entry.item];
        switch (child.origin) {
            case TableOrigin::dotted:
                break;
            case TableOrigin::implicit:
                // Extended by dotted keys, it is defined now and can no longer get a header.
                child.header_definition = HeaderDefinition::refused;
                break;
            case TableOrigin::root:
            case TableOrigin::header:
            case TableOrigin::array_element:
            case TableOrigin::inline_literal:
            case TableOrigin::inline_dotted:
                return refuse_at(error_offset);
        }
        table = entry.item;
    }
    return table;
}

}  // namespace vellumtide::toml_detail
