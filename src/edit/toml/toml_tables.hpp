// The rules by which headers and keys create, define and extend tables.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "edit/toml/toml_characters.hpp"
#include "edit/toml/toml_store.hpp"

namespace vellumtide::toml_detail {

// One part of a key as written: its decoded text and the range of its own text. A decoded key
// lies in the parser's scratch buffer, and is copied into the store when an entry keeps it;
// the others lie in the document's own text.
struct KeySegment {
    std::string_view key;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t scratch_start = 0;  // where a key decoded into the scratch buffer begins there
    KeyText form = KeyText::bare;
};

struct HeaderSpan {
    std::uint32_t start = 0;  // the first "["
    std::uint32_t end = 0;    // just past the last "]"
};

// Applies the table rules to the store as the parser meets headers and keys. Every refusal
// is reported at `error_offset` of the call (the header's "[" or the key's first character).
class TableBuilder {
public:
    explicit TableBuilder(TomlStore& store) : store_(store) {}

    // [a.b.c]: the table that the following entries go into.
    [[nodiscard]] Scan<std::uint32_t> define_table(std::span<const KeySegment> key, HeaderSpan header);
    // [[a.b.c]]: the new last table of the array.
    [[nodiscard]] Scan<std::uint32_t> append_array_table(std::span<const KeySegment> key, HeaderSpan header);
    // a.b.c = in `table` (a table, or an inline table when `table` is inline): the entry that
    // holds the value. The entry names the store's next value node, which the parser pushes for
    // the value right after, whatever its kind.
    [[nodiscard]] Scan<std::uint32_t> define_key(std::uint32_t table, std::span<const KeySegment> key,
                                                 std::size_t error_offset);

    std::uint32_t new_table(TableOrigin origin);
    // A new entry of `table` holding the node `item` of `kind`.
    std::uint32_t add_entry(std::uint32_t table, const KeySegment& segment, TomlItemKind kind, std::uint32_t item);

private:
    // An entry made by a key whose whole text (all its dotted parts) starts at `written_key_start`;
    // `bit` is the key's key_bit. Inlined: it is most of the work of every key = value line.
    [[gnu::always_inline]] std::uint32_t add_written_entry(std::uint32_t table, const KeySegment& segment,
                                                           std::uint64_t bit, std::uint32_t written_key_start,
                                                           TomlItemKind kind, std::uint32_t item);
    Scan<std::uint32_t> descend_for_key(std::uint32_t table, std::span<const KeySegment> key, std::size_t error_offset);
    [[nodiscard]] std::size_t parts_shared_with_last_header(std::span<const KeySegment> key) const;
    [[nodiscard]] std::uint32_t repeated_last_entry(std::span<const KeySegment> key, std::size_t shared) const;
    Scan<std::uint32_t> descend_for_header(std::span<const KeySegment> path, std::size_t shared,
                                           std::size_t error_offset);
    // Records how the decoded key of `entry`, written as `segment`, is found, copying it when
    // the parser decoded it.
    void keep_key(std::uint32_t entry, const KeySegment& segment);

    // A part of the last header: its entry and the table it led to.
    struct HeaderStep {
        std::uint32_t entry;
        std::uint32_t table;
    };

    TomlStore& store_;
    std::vector<HeaderStep> last_header_;
};

// The key's form is set in the node itself: keep_key would write it a second time on the path of
// every key = value line.
inline std::uint32_t TableBuilder::add_written_entry(std::uint32_t table, const KeySegment& segment,
                                                     std::uint64_t bit, std::uint32_t written_key_start,
                                                     TomlItemKind kind, std::uint32_t item) {
    TableNode& owner = store_.tables[table];
    const std::uint32_t index = store_.entries.push(EntryNode{.key_start = segment.start,
                                                              .key_end = segment.end,
                                                              .written_key_start = written_key_start,
                                                              .next = no_index,
                                                              .item = item,
                                                              .item_kind = kind,
                                                              .key_text = segment.form});
    if (owner.last_entry == no_index) {
        owner.first_entry = index;
    } else {
        store_.entries[owner.last_entry].next = index;
    }
    owner.last_entry = index;
    owner.key_bits |= bit;
    ++owner.size;
    if (segment.form == KeyText::decoded) store_.decoded_keys.add(index, segment.key);
    // Small tables are searched by walking their list; only larger ones keep a key index.
    if (owner.key_index != no_index || owner.size > largest_listed_table) store_.index_entry(table, index);
    return index;
}

// Inline, as the parser defines a key on every key = value line.
inline Scan<std::uint32_t> TableBuilder::define_key(std::uint32_t table, std::span<const KeySegment> key,
                                                    std::size_t error_offset) {
    if (key.size() > 1) {
        const Scan<std::uint32_t> parent = descend_for_key(table, key, error_offset);
        if (!parent) return parent;
        table = *parent;
    }
    const KeySegment& last = key.back();
    const std::uint64_t bit = key_bit(last.key);
    if (store_.find_entry(table, last.key, bit) != no_index) return refuse_at(error_offset);
    return add_written_entry(table, last, bit, key.front().start, TomlItemKind::value, store_.values.size());
}

}  // namespace vellumtide::toml_detail
