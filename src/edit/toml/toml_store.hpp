// The flat storage behind a parsed TOML document: nodes addressed by index, and the key index.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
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
    std::uint32_t first_entry = no_index;
    std::uint32_t last_entry = no_index;
    std::uint32_t size = 0;
    std::uint32_t next_element = no_index;  // next table of the same array of tables
    std::uint32_t key_index = no_index;     // into TomlStore::key_indices, once the table is large
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t key_bits = 0;  // one bit per entry key (key_bit): most keys not there are told at once
    TableOrigin origin = TableOrigin::root;
    bool has_range = false;
    HeaderDefinition header_definition = HeaderDefinition::allowed;
};

struct EntryNode {
    std::string_view key;
    std::uint32_t key_start = 0;
    std::uint32_t key_end = 0;
    std::uint32_t written_key_start = 0;  // first character of the whole key on the line that made it
    std::uint32_t next = no_index;
    std::uint32_t item = no_index;  // index of a value, table or array of tables node
    TomlItemKind item_kind = TomlItemKind::none;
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

struct ArrayElements {
    std::uint32_t first;
    std::uint32_t last;
    std::uint32_t size;
};

struct ValueNode {
    TomlValueKind kind = TomlValueKind::boolean;
    bool has_range = false;
    bool dotted = false;  // an inline table made by a dotted key
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t next = no_index;  // next element of the same array
    union {
        struct {
            const char* data;
            std::uint32_t size;
        } string;
        std::int64_t integer;
        double floating;
        bool boolean;
        PackedDatetime datetime;
        ArrayElements array;
        std::uint32_t table;
    };
    ValueNode() : integer(0) {}
};

struct ArrayOfTablesNode {
    std::uint32_t first_table = no_index;
    std::uint32_t last_table = no_index;
    std::uint32_t size = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// The bit of a key in TableNode::key_bits, from its length and its first and last bytes.
[[nodiscard]] inline std::uint32_t key_bit(std::string_view key) {
    if (key.empty()) return 1;
    const auto first = static_cast<unsigned char>(key.front());
    const auto last = static_cast<unsigned char>(key.back());
    return std::uint32_t{1} << ((key.size() + first + last * 5) & 31);
}

// Open-addressing index of the entries of one table by decoded key.
class KeyIndex {
public:
    [[nodiscard]] std::uint32_t find(const BlockArena<EntryNode>& entries, std::string_view key) const;
    void insert(const BlockArena<EntryNode>& entries, std::uint32_t entry);

private:
    struct Slot {
        std::uint32_t entry = no_index;
        std::uint32_t hash = 0;
    };
    void grow();
    std::vector<Slot> slots_;
    std::uint32_t count_ = 0;
};

struct TomlStore {
    std::string_view source;  // borrowed: the parsed text outlives the document
    BlockArena<TableNode> tables;
    BlockArena<EntryNode> entries;
    BlockArena<ValueNode> values;
    BlockArena<ArrayOfTablesNode> arrays_of_tables;
    StringPool strings;
    std::vector<KeyIndex> key_indices;

    [[nodiscard]] std::string_view text() const { return source; }
    // The entry of `table` with the decoded `key`, or no_index.
    [[nodiscard]] std::uint32_t find_entry(std::uint32_t table, std::string_view key) const;
    // Makes a new entry of `table` findable; it is already linked into the table.
    void index_entry(std::uint32_t table, std::uint32_t entry);
    // Forgets every node and string, keeping the node blocks for the next parse.
    void clear();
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
