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

}  // namespace vellumtide::toml_detail
