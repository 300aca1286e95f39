// The read-only TOML document model: tables, inline tables, arrays of tables and values, each
// with the byte range of its text, and lookup by decoded key.
#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "edit/edit_error.hpp"
#include "edit/index_range.hpp"
#include "edit/splice.hpp"

namespace vellumtide {

namespace toml_detail {
struct TomlStore;
struct ValueNode;
struct StorageAccess;
}

enum class TomlItemKind : std::uint8_t { none, value, table, array_of_tables };
enum class TomlValueKind : std::uint8_t { string, integer, floating, boolean, datetime, array, inline_table };

struct TomlDate {
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    friend bool operator==(const TomlDate&, const TomlDate&) = default;
};

struct TomlTime {
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::optional<std::uint8_t> second;
    std::optional<std::uint32_t> nanosecond;  // the fraction, truncated to nanoseconds
    friend bool operator==(const TomlTime&, const TomlTime&) = default;
};

enum class TomlOffsetKind : std::uint8_t { zulu, minutes };

struct TomlOffset {
    TomlOffsetKind kind = TomlOffsetKind::zulu;
    std::int16_t minutes = 0;  // signed; 0 for zulu
    friend bool operator==(const TomlOffset&, const TomlOffset&) = default;
};

// Offset date-time (all three parts), local date-time (no offset), local date, local time.
struct TomlDatetime {
    std::optional<TomlDate> date;
    std::optional<TomlTime> time;
    std::optional<TomlOffset> offset;
    friend bool operator==(const TomlDatetime&, const TomlDatetime&) = default;
};

class TomlTable;
class TomlArrayOfTables;
class TomlValue;
class TomlItem;
class TomlEntry;

// Reads a node of kind `Node` from (store, index) and follows its link to the next one.
template <class Node>
struct TomlNodeStep {
    static Node read(const toml_detail::TomlStore* store, std::uint32_t index) { return Node(store, index); }
    static std::uint32_t next(const toml_detail::TomlStore* store, std::uint32_t index) {
        return Node::next_index(store, index);
    }
};

// A linked run of nodes; the end of a run is the index UINT32_MAX.
template <class Node>
class TomlNodeRange : public IndexRange<toml_detail::TomlStore, TomlNodeStep<Node>> {
public:
    TomlNodeRange(const toml_detail::TomlStore* store, std::uint32_t first)
        : IndexRange<toml_detail::TomlStore, TomlNodeStep<Node>>(store, first, UINT32_MAX) {}
};

// A value: a value node of the document, or a table or array of tables seen as a value
// (see TomlTable::as_value and TomlArrayOfTables::as_value).
class TomlValue {
public:
    [[nodiscard]] TomlValueKind kind() const;
    // The value's own text; absent for dotted inline tables and converted tables.
    [[nodiscard]] std::optional<ByteRange> range() const;

    [[nodiscard]] std::string_view as_string() const;
    [[nodiscard]] std::int64_t as_integer() const;
    [[nodiscard]] double as_float() const;
    [[nodiscard]] bool as_boolean() const;
    [[nodiscard]] TomlDatetime as_datetime() const;

    // Arrays: elements in order (the tables of a converted array of tables as inline tables).
    [[nodiscard]] std::size_t array_size() const;
    class ElementRange;
    [[nodiscard]] ElementRange elements() const;

    // Inline tables: the mapping behind the value.
    [[nodiscard]] TomlTable as_table() const;

private:
    friend class TomlTable;
    friend class TomlArrayOfTables;
    friend class TomlItem;
    friend struct TomlNodeStep<TomlValue>;
    friend struct TomlElementStep;
    enum class Source : std::uint8_t { value_node, table_node, array_of_tables_node };
    TomlValue(const toml_detail::TomlStore* store, std::uint32_t index, Source source = Source::value_node)
        : store_(store), index_(index), source_(source) {}
    [[nodiscard]] static std::uint32_t next_index(const toml_detail::TomlStore* store, std::uint32_t index);
    // The value node behind this value, checked to be of `kind`.
    [[nodiscard]] const toml_detail::ValueNode& node_of(TomlValueKind kind) const;

    const toml_detail::TomlStore* store_;
    std::uint32_t index_;
    Source source_;
};

// A table or inline table, the root included.
class TomlTable {
public:
    [[nodiscard]] bool is_root() const;
    [[nodiscard]] bool is_inline() const;
    // Exists only because a deeper header named it.
    [[nodiscard]] bool implicit() const;
    // Made by a dotted key (a table outside inline tables, an inline table inside one).
    [[nodiscard]] bool dotted() const;
    // From the "[" of its header, or from "{" to "}" for an inline table; absent otherwise.
    [[nodiscard]] std::optional<ByteRange> range() const;

    // Entries that hold something.
    [[nodiscard]] std::size_t size() const;
    // The item under the decoded key; kind none when absent.
    [[nodiscard]] TomlItem find(std::string_view key) const;
    [[nodiscard]] std::optional<TomlEntry> find_entry(std::string_view key) const;
    [[nodiscard]] TomlNodeRange<TomlEntry> entries() const;

    // This table as an inline-table value; its sub-tables become inline tables and its arrays
    // of tables arrays of inline tables.
    [[nodiscard]] TomlValue as_value() const;

    friend bool operator==(const TomlTable& a, const TomlTable& b) {
        return a.store_ == b.store_ && a.index_ == b.index_;
    }

private:
    friend class TomlValue;
    friend class TomlItem;
    friend class TomlDocument;
    friend struct TomlNodeStep<TomlTable>;
    TomlTable(const toml_detail::TomlStore* store, std::uint32_t index) : store_(store), index_(index) {}
    [[nodiscard]] static std::uint32_t next_index(const toml_detail::TomlStore* store, std::uint32_t index);

    const toml_detail::TomlStore* store_;
    std::uint32_t index_;
};

class TomlArrayOfTables {
public:
    // From the "[" of its first header.
    [[nodiscard]] std::optional<ByteRange> range() const;
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] TomlNodeRange<TomlTable> tables() const;
    // The array as an array of inline-table values.
    [[nodiscard]] TomlValue as_value() const;

    friend bool operator==(const TomlArrayOfTables& a, const TomlArrayOfTables& b) {
        return a.store_ == b.store_ && a.index_ == b.index_;
    }

private:
    friend class TomlItem;
    TomlArrayOfTables(const toml_detail::TomlStore* store, std::uint32_t index) : store_(store), index_(index) {}

    const toml_detail::TomlStore* store_;
    std::uint32_t index_;
};

// What an entry holds. Reading it as another kind than its own ends the process: callers
// look at kind() first.
class TomlItem {
public:
    [[nodiscard]] TomlItemKind kind() const { return kind_; }
    [[nodiscard]] TomlValue value() const;                      // kind value
    [[nodiscard]] TomlTable table() const;                      // kind table
    [[nodiscard]] TomlArrayOfTables array_of_tables() const;    // kind array_of_tables
    // The item as a value: values unchanged, tables and arrays of tables converted; absent for none.
    [[nodiscard]] std::optional<TomlValue> as_value() const;
    // A table of any kind or an inline table.
    [[nodiscard]] std::optional<TomlTable> as_mapping() const;

    // An absent item: kind none.
    TomlItem() = default;

private:
    friend class TomlEntry;
    TomlItem(const toml_detail::TomlStore* store, TomlItemKind kind, std::uint32_t index)
        : store_(store), kind_(kind), index_(index) {}

    const toml_detail::TomlStore* store_ = nullptr;
    TomlItemKind kind_ = TomlItemKind::none;
    std::uint32_t index_ = UINT32_MAX;
};

// One key of a table or inline table and the item it maps to.
class TomlEntry {
public:
    // The decoded key, for exact comparison with a key segment.
    [[nodiscard]] std::string_view key() const;
    // The key's own text, quotes included.
    [[nodiscard]] ByteRange key_range() const;
    // Where the whole key that made this entry starts on its own line: for `net.port = 1`, the
    // "n" of that line, even when an earlier line made the entry `net`.
    [[nodiscard]] std::uint64_t written_key_start() const;
    [[nodiscard]] TomlItem item() const;

private:
    friend class TomlTable;
    friend struct TomlNodeStep<TomlEntry>;
    TomlEntry(const toml_detail::TomlStore* store, std::uint32_t index) : store_(store), index_(index) {}
    [[nodiscard]] static std::uint32_t next_index(const toml_detail::TomlStore* store, std::uint32_t index);

    const toml_detail::TomlStore* store_;
    std::uint32_t index_;
};

// Steps through the elements of an array: value nodes, or the tables of an array of tables.
struct TomlElementStep {
    TomlValue::Source source = TomlValue::Source::value_node;

    [[nodiscard]] TomlValue read(const toml_detail::TomlStore* store, std::uint32_t index) const {
        return TomlValue(store, index, source);
    }
    [[nodiscard]] std::uint32_t next(const toml_detail::TomlStore* store, std::uint32_t index) const;
};

// A linked run of elements; the end of a run is the index UINT32_MAX.
class TomlValue::ElementRange : public IndexRange<toml_detail::TomlStore, TomlElementStep> {
public:
private:
    friend class TomlValue;
    ElementRange(const toml_detail::TomlStore* store, std::uint32_t first, Source source)
        : IndexRange(store, first, UINT32_MAX, TomlElementStep{source}) {}
};

// A parsed document. It borrows the text it was parsed from, which must outlive it; the
// views it hands out live as long as both do, and moving the document keeps them valid.
class TomlStorage;

class TomlDocument {
public:
    explicit TomlDocument(std::unique_ptr<toml_detail::TomlStore> store);
    TomlDocument(TomlDocument&&) noexcept;
    TomlDocument& operator=(TomlDocument&&) noexcept;
    ~TomlDocument();

    [[nodiscard]] TomlTable root() const;
    [[nodiscard]] std::string_view text() const;

    // Ends the document and keeps its memory for the next parse.
    [[nodiscard]] TomlStorage release_storage() &&;

private:
    std::unique_ptr<toml_detail::TomlStore> store_;
};

// The memory of a document that has ended: the next parse fills the same blocks again, so a
// second text is read without asking the system for fresh pages.
class TomlStorage {
public:
    TomlStorage();
    TomlStorage(TomlStorage&&) noexcept;
    TomlStorage& operator=(TomlStorage&&) noexcept;
    ~TomlStorage();

private:
    friend class TomlDocument;
    friend struct toml_detail::StorageAccess;
    std::unique_ptr<toml_detail::TomlStore> store_;
};

// Where the parser refused the text: a byte offset into it, or none.
struct TomlSyntaxError {
    std::optional<std::size_t> offset;
};

[[nodiscard]] std::expected<TomlDocument, TomlSyntaxError> parse_toml_document(std::string_view text);
// The same, filling the memory that an ended document left.
[[nodiscard]] std::expected<TomlDocument, TomlSyntaxError> parse_toml_document(std::string_view text,
                                                                               TomlStorage storage);
// The document refers to its text, so it would outlive a temporary string.
template <class Text, class... Rest>
    requires std::same_as<Text, std::string>
std::expected<TomlDocument, TomlSyntaxError> parse_toml_document(Text&& text, Rest&&...) = delete;

// The refusal as the editor reports it: "invalid TOML syntax" at the offset (0 when none).
[[nodiscard]] EditError toml_syntax_edit_error(const TomlSyntaxError& error, std::string_view text);

}  // namespace vellumtide
