// The flat storage behind a parsed TOML document: nodes addressed by index, and the key index.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "edit/block_arena.hpp"
#include "edit/toml/toml_arena.hpp"
#include "edit/toml/toml_document.hpp"

namespace vellumtide::toml_detail {

inline constexpr std::uint32_t no_index = UINT32_MAX;

// How a table came to exist. Public flags are derived from it.
enum class TableOrigin : std::uint8_t {
    root,
    header,          // [name]
    implicit,        // named only by a deeper header
    dotted,          // made by a dotted key outside inline tables
    array_element,   // [[name]]
    inline_literal,  // { ... }
    inline_dotted,   // made by a dotted key inside an inline table
};

// Whether a later [header] may still define an implicit table.
enum class HeaderDefinition : std::uint8_t { allowed, refused };

// Small tables find their keys by walking their entry list, which is short and usually
// adjacent in memory; larger ones get a key index of their own.
inline constexpr std::uint32_t largest_listed_table = 16;

struct TableNode {
    std::uint64_t key_bits;  // one bit per entry key (key_bit): most keys not there are told at once
    std::uint32_t first_entry;
    std::uint32_t last_entry;
    std::uint32_t size;
    std::uint32_t next_element;  // next table of the same array of tables
    std::uint32_t key_index;     // into TomlStore::key_indices, once the table is large
    std::uint32_t start;
    std::uint32_t end;
    TableOrigin origin;
    bool has_range;
    HeaderDefinition header_definition;
};

// Where the decoded text of an entry's key lies.
enum class KeyText : std::uint8_t {
    bare,     // the key's own range of the text
    quoted,   // that range within its quotes: a quoted key without escapes
    decoded,  // in TomlStore::decoded_keys, found by the entry's index
};

// The key's text is found from its range, so the node holds no key location of its own and
// stays at 24 bytes; entries are the most numerous nodes.
struct EntryNode {
    std::uint32_t key_start;
    std::uint32_t key_end;
    std::uint32_t written_key_start;  // first character of the whole key on the line that made it
    std::uint32_t next;
    std::uint32_t item;  // index of a value, table or array of tables node
    TomlItemKind item_kind;
    KeyText key_text;
};

struct PackedDatetime {
    std::uint32_t nanosecond;
    std::uint16_t year;
    std::int16_t offset_minutes;
    std::uint8_t month, day, hour, minute, second;
    std::uint8_t parts;  // DatetimePart bits
};

enum DatetimePart : std::uint8_t {
    has_date = 1,
    has_time = 2,
    has_second = 4,
    has_fraction = 8,
    has_zulu_offset = 16,
    has_numeric_offset = 32,
};

// The elements of an array, linked through ValueNode::next. The last one is known to the parser
// while the array is open, and to no one after.
struct ArrayElements {
    std::uint32_t first;
    std::uint32_t size;
};

// Where the decoded text of a string value lies.
enum class StringText : std::uint8_t {
    document,  // `location` is an offset into the document's text
    decoded,   // `location` indexes TomlStore::decoded_strings
};

struct StringLocation {
    std::uint32_t location;
    std::uint32_t size;
};

// Payloads of at most eight bytes keep the node at 24 bytes; a datetime lives in
// TomlStore::datetimes.
struct ValueNode {
    TomlValueKind kind;
    bool has_range;
    bool dotted;  // an inline table made by a dotted key
    StringText string_text;
    std::uint32_t start;
    std::uint32_t end;
    std::uint32_t next;  // next element of the same array
    union {
        StringLocation string;
        std::int64_t integer;
        double floating;
        bool boolean;
        std::uint32_t datetime;  // into TomlStore::datetimes
        ArrayElements array;
        std::uint32_t table;
    };
};

struct ArrayOfTablesNode {
    std::uint32_t first_table;
    std::uint32_t last_table;
    std::uint32_t size;
    std::uint32_t start;
    std::uint32_t end;
};

// The node types are trivial, so that an arena block is not written before its nodes are
// pushed; these make nodes with every field set.
static_assert(sizeof(EntryNode) == 24 && sizeof(ValueNode) == 24);
static_assert(std::is_trivially_default_constructible_v<TableNode> && std::is_trivially_default_constructible_v<EntryNode> &&
              std::is_trivially_default_constructible_v<ValueNode> &&
              std::is_trivially_default_constructible_v<ArrayOfTablesNode>);

// A table of `origin` without entries or range.
[[nodiscard]] constexpr TableNode empty_table_node(TableOrigin origin) {
    return TableNode{.key_bits = 0,
                     .first_entry = no_index,
                     .last_entry = no_index,
                     .size = 0,
                     .next_element = no_index,
                     .key_index = no_index,
                     .start = 0,
                     .end = 0,
                     .origin = origin,
                     .has_range = false,
                     .header_definition = HeaderDefinition::allowed};
}

// A value of `kind` without range, payload zero.
[[nodiscard]] inline ValueNode blank_value_node(TomlValueKind kind) {
    ValueNode node;
    node.kind = kind;
    node.has_range = false;
    node.dotted = false;
    node.string_text = StringText::document;
    node.start = 0;
    node.end = 0;
    node.next = no_index;
    node.integer = 0;
    return node;
}

// The bit of a key in TableNode::key_bits: its first and last bytes and its length, packed and
// spread by one multiplication, whose top six bits pick the bit.
[[nodiscard]] inline std::uint64_t key_bit(std::string_view key) {
    if (key.empty()) return 1;
    const auto first = static_cast<unsigned char>(key.front());
    const auto last = static_cast<unsigned char>(key.back());
    const auto packed = static_cast<std::uint32_t>(first | (last << 8) | (key.size() << 16));
    return std::uint64_t{1} << ((packed * 0x9E3779B1u) >> 26);
}

struct TomlStore;

// Open-addressing index of the entries of one table by decoded key.
class KeyIndex {
public:
    [[nodiscard]] std::uint32_t find(const TomlStore& store, std::string_view key) const;
    void insert(const TomlStore& store, std::uint32_t entry);

private:
    struct Slot {
        std::uint32_t entry = no_index;
        std::uint32_t hash = 0;
    };
    // A key that `find` did not find, its hash and the empty slot that ended the probe. The
    // parser adds every key it missed right after the miss; that insert, told by the key's
    // address and size, neither hashes the key again nor probes: until that slot is taken it is
    // still the first empty one from the key's home, as slots are only ever filled.
    struct Miss {
        bool pending = false;
        const char* key = nullptr;
        std::size_t size = 0;
        std::uint32_t hash = 0;
        std::size_t slot = 0;
    };
    // The first slot to probe for `hash`: its top bits.
    [[nodiscard]] std::size_t home(std::uint32_t hash) const { return hash >> home_shift_; }
    void place(Slot slot);
    void grow();
    std::vector<Slot> slots_;
    std::uint32_t count_ = 0;
    unsigned home_shift_ = 32;
    mutable Miss last_miss_;
};

// The decoded keys that differ from their written text (keys with escapes), found by entry
// index through open addressing.
class DecodedKeys {
public:
    // Keeps `key` as the decoded key of `entry`, unless the entry has one already (a table's
    // entry is pointed at its defining header later, and the key is the same).
    void add(std::uint32_t entry, std::string_view key);
    // The decoded key of an entry that was added.
    [[nodiscard]] std::string_view find(std::uint32_t entry) const;
    void clear();

private:
    struct Slot {
        std::uint32_t entry = no_index;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    [[nodiscard]] std::size_t slot_of(std::uint32_t entry) const;
    void grow();
    std::string text_;
    std::vector<Slot> slots_;
    std::uint32_t count_ = 0;
};

struct TomlStore {
    TomlStore() {
        tables.take_blocks_from(slabs);
        entries.take_blocks_from(slabs);
        values.take_blocks_from(slabs);
        arrays_of_tables.take_blocks_from(slabs);
        datetimes.take_blocks_from(slabs);
    }

    std::string_view source;  // borrowed: the parsed text outlives the document
    WarmedSlabs slabs;        // before the arenas, whose blocks may lie in it
    BlockArena<TableNode> tables;
    BlockArena<EntryNode> entries;
    BlockArena<ValueNode> values;
    BlockArena<ArrayOfTablesNode> arrays_of_tables;
    BlockArena<PackedDatetime> datetimes;
    StringPool strings;
    std::vector<const char*> decoded_strings;  // string values whose decoded text is kept in `strings`
    DecodedKeys decoded_keys;
    std::vector<KeyIndex> key_indices;

    [[nodiscard]] std::string_view string_of(const ValueNode& value) const {
        const char* const data = value.string_text == StringText::document ? source.data() + value.string.location
                                                                           : decoded_strings[value.string.location];
        return {data, value.string.size};
    }
    [[nodiscard]] std::string_view key_of(std::uint32_t index) const {
        const EntryNode& entry = entries[index];
        if (entry.key_text == KeyText::decoded) return decoded_keys.find(index);
        // A quoted key's text lies within its quotes.
        const std::uint32_t quotes = entry.key_text == KeyText::quoted ? 1 : 0;
        return {source.data() + entry.key_start + quotes, entry.key_end - entry.key_start - 2 * quotes};
    }

    [[nodiscard]] std::string_view text() const { return source; }
    // The entry of `table` with the decoded `key`, or no_index.
    [[nodiscard]] std::uint32_t find_entry(std::uint32_t table, std::string_view key) const {
        return find_entry(table, key, key_bit(key));
    }
    // The same, for a caller that keeps the key's `bit` (key_bit) to add the entry after a miss.
    [[nodiscard]] std::uint32_t find_entry(std::uint32_t table, std::string_view key, std::uint64_t bit) const {
        const TableNode& node = tables[table];
        // Most keys looked up in a small table are new there, and its key bits tell so at once.
        if (node.key_index == no_index && (node.key_bits & bit) == 0) return no_index;
        return search_entry(node, key);
    }
    // Makes a new entry of `table` findable; it is already linked into the table.
    void index_entry(std::uint32_t table, std::uint32_t entry);
    // Forgets every node and string, keeping the node blocks for the next parse.
    void clear();

private:
    [[nodiscard]] std::uint32_t search_entry(const TableNode& node, std::string_view key) const;
};

// Hands the store of an ended document to the next parse.
struct StorageAccess {
    static std::unique_ptr<TomlStore> take(TomlStorage& storage) { return std::move(storage.store_); }
    static TomlStorage keep(std::unique_ptr<TomlStore> store) {
        TomlStorage storage;
        storage.store_ = std::move(store);
        return storage;
    }
};

}  // namespace vellumtide::toml_detail
