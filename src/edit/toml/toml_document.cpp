// Read access to the nodes of a parsed TOML document.
#include "edit/toml/toml_document.hpp"

#include <cstdio>
#include <cstdlib>

#include "edit/toml/toml_store.hpp"

namespace vellumtide {

using toml_detail::no_index;
using toml_detail::TableOrigin;

namespace {

// A read of the model that its caller should have ruled out: the program cannot go on.
[[noreturn]] void misused(const char* reason) {
    std::fputs(reason, stderr);
    std::fputc('\n', stderr);
    std::abort();
}

// `start` and `end` mean something only when the node says it has a range.
std::optional<ByteRange> range_of(bool has_range, std::uint32_t start, std::uint32_t end) {
    if (!has_range) return std::nullopt;
    return ByteRange{start, end};
}

}  // namespace

// ---- TomlValue

TomlValueKind TomlValue::kind() const {
    // `index_` points into a different node array for each source, so the source must be looked at
    // before the index is used. Tables and arrays of tables answer with the kind of their inline
    // counterparts, which lets a caller compare both forms alike.
    switch (source_) {
        case Source::value_node:
            return store_->values[index_].kind;
        case Source::table_node:
            return TomlValueKind::inline_table;
        case Source::array_of_tables_node:
            return TomlValueKind::array;
    }
    return TomlValueKind::inline_table;
}

std::optional<ByteRange> TomlValue::range() const {
    // A table seen as a value reports no range here, even where `TomlTable::range` has one for the
    // same node.
    if (source_ != Source::value_node) return std::nullopt;
    const toml_detail::ValueNode& node = store_->values[index_];
    return range_of(node.has_range, node.start, node.end);
}

// The gate for the typed reads below. The source is tested first because the index of a table or
// array of tables does not belong to `values`; the short circuit keeps it from being used there.
const toml_detail::ValueNode& TomlValue::node_of(TomlValueKind kind) const {
    if (source_ != Source::value_node || store_->values[index_].kind != kind) {
        misused("TOML model: a value read as another kind than its own");
    }
    return store_->values[index_];
}

std::string_view TomlValue::as_string() const {
    return store_->string_of(node_of(TomlValueKind::string));
}

// No conversion takes place between kinds: reading an integer with `as_float` ends the program, so
// callers check `kind` first.
std::int64_t TomlValue::as_integer() const { return node_of(TomlValueKind::integer).integer; }
double TomlValue::as_float() const { return node_of(TomlValueKind::floating).floating; }
bool TomlValue::as_boolean() const { return node_of(TomlValueKind::boolean).boolean; }

TomlDatetime TomlValue::as_datetime() const {
    using namespace toml_detail;
    // The value node holds only an index; the fields themselves lie in the store's `datetimes`.
    const PackedDatetime& packed = store_->datetimes[node_of(TomlValueKind::datetime).datetime];
    TomlDatetime result;
    // Presence is decided by the bits in `parts`, not by the numbers: midnight has hour 0 and
    // minute 0 but is still a time, and seconds left out stay apart from seconds written as 00.
    if (packed.parts & has_date) result.date = TomlDate{packed.year, packed.month, packed.day};
    if (packed.parts & has_time) {
        TomlTime time{.hour = packed.hour, .minute = packed.minute};
        if (packed.parts & has_second) time.second = packed.second;
        if (packed.parts & has_fraction) time.nanosecond = packed.nanosecond;
        result.time = time;
    }
    // "Z" and "+00:00" both mean zero minutes but come out as different offset kinds. The scanner
    // sets at most one of the two bits; with neither, the offset stays empty.
    if (packed.parts & has_zulu_offset) result.offset = TomlOffset{TomlOffsetKind::zulu, 0};
    if (packed.parts & has_numeric_offset) result.offset = TomlOffset{TomlOffsetKind::minutes, packed.offset_minutes};
    return result;
}

// Valid for arrays and for arrays of tables seen as values; on other kinds `node_of` ends the
// program.
std::size_t TomlValue::array_size() const {
    if (source_ == Source::array_of_tables_node) return store_->arrays_of_tables[index_].size;
    return node_of(TomlValueKind::array).array.size;
}

// The source handed to the range says which node array the first index belongs to, and so which
// link `TomlElementStep::next` follows from one element to the next.
TomlValue::ElementRange TomlValue::elements() const {
    if (source_ == Source::array_of_tables_node) {
        return ElementRange(store_, store_->arrays_of_tables[index_].first_table, Source::table_node);
    }
    return ElementRange(store_, node_of(TomlValueKind::array).array.first, Source::value_node);
}

// Both branches end at an index into `tables`: a table view already has it, while an inline
// table's value node stores it.
TomlTable TomlValue::as_table() const {
    if (source_ == Source::table_node) return TomlTable(store_, index_);
    return TomlTable(store_, node_of(TomlValueKind::inline_table).table);
}

std::uint32_t TomlValue::next_index(const toml_detail::TomlStore* store, std::uint32_t index) {
    return store->values[index].next;
}

std::uint32_t TomlElementStep::next(const toml_detail::TomlStore* store, std::uint32_t index) const {
    // Tables are chained through `next_element` and values through `next`; following the wrong one
    // would read an unrelated node.
    return source == TomlValue::Source::table_node ? store->tables[index].next_element : store->values[index].next;
}

// ---- TomlTable

bool TomlTable::is_root() const { return store_->tables[index_].origin == TableOrigin::root; }

bool TomlTable::is_inline() const {
    const TableOrigin origin = store_->tables[index_].origin;
    // Dotted tables inside an inline table count here and in `dotted` too, so the two answers do
    // not exclude each other.
    return origin == TableOrigin::inline_literal || origin == TableOrigin::inline_dotted;
}

bool TomlTable::implicit() const { return store_->tables[index_].origin == TableOrigin::implicit; }

bool TomlTable::dotted() const {
    const TableOrigin origin = store_->tables[index_].origin;
    return origin == TableOrigin::dotted || origin == TableOrigin::inline_dotted;
}

std::optional<ByteRange> TomlTable::range() const {
    const toml_detail::TableNode& node = store_->tables[index_];
    return range_of(node.has_range, node.start, node.end);
}

std::size_t TomlTable::size() const { return store_->tables[index_].size; }

TomlItem TomlTable::find(std::string_view key) const {
    const std::optional<TomlEntry> entry = find_entry(key);
    // A missing key is no error: it gives a default-constructed item.
    return entry ? entry->item() : TomlItem();
}

std::optional<TomlEntry> TomlTable::find_entry(std::string_view key) const {
    const std::uint32_t entry = store_->find_entry(index_, key);
    // Turns the store's `no_index` marker into an empty optional, so that it never becomes the
    // index of an entry.
    if (entry == no_index) return std::nullopt;
    return TomlEntry(store_, entry);
}

TomlNodeRange<TomlEntry> TomlTable::entries() const {
    return TomlNodeRange<TomlEntry>(store_, store_->tables[index_].first_entry);
}

std::uint32_t TomlTable::next_index(const toml_detail::TomlStore* store, std::uint32_t index) {
    return store->tables[index].next_element;
}

// ---- TomlArrayOfTables

std::optional<ByteRange> TomlArrayOfTables::range() const {
    const toml_detail::ArrayOfTablesNode& node = store_->arrays_of_tables[index_];
    // Unlike tables and values, these nodes have no flag for a missing range, so there is always
    // an answer.
    return ByteRange{node.start, node.end};
}

std::size_t TomlArrayOfTables::size() const { return store_->arrays_of_tables[index_].size; }

TomlNodeRange<TomlTable> TomlArrayOfTables::tables() const {
    return TomlNodeRange<TomlTable>(store_, store_->arrays_of_tables[index_].first_table);
}

// ---- TomlItem

TomlValue TomlItem::value() const {
    // The kind must be checked before the index is used, as the same number names different nodes
    // among values, tables and arrays of tables. The two reads below follow the same rule.
    if (kind_ != TomlItemKind::value) misused("TOML model: an item read as a value that does not hold one");
    return TomlValue(store_, index_);
}

TomlTable TomlItem::table() const {
    if (kind_ != TomlItemKind::table) misused("TOML model: an item read as a table that does not hold one");
    return TomlTable(store_, index_);
}

TomlArrayOfTables TomlItem::array_of_tables() const {
    if (kind_ != TomlItemKind::array_of_tables) {
        misused("TOML model: an item read as an array of tables that does not hold one");
    }
    return TomlArrayOfTables(store_, index_);
}

// Lets callers treat [table] sections and inline tables alike. An array of tables is not a
// mapping, and like other values it gives an empty result instead of ending the program.
std::optional<TomlTable> TomlItem::as_mapping() const {
    switch (kind_) {
        case TomlItemKind::table:
            return table();
        case TomlItemKind::value:
            if (value().kind() == TomlValueKind::inline_table) return value().as_table();
            return std::nullopt;
        case TomlItemKind::none:
        case TomlItemKind::array_of_tables:
            return std::nullopt;
    }
    return std::nullopt;
}

// ---- TomlEntry

std::string_view TomlEntry::key() const { return store_->key_of(index_); }

ByteRange TomlEntry::key_range() const {
    const toml_detail::EntryNode& node = store_->entries[index_];
    return ByteRange{node.key_start, node.key_end};
}

std::uint64_t TomlEntry::written_key_start() const { return store_->entries[index_].written_key_start; }

TomlItem TomlEntry::item() const {
    const toml_detail::EntryNode& node = store_->entries[index_];
    // Kind and index travel together, since the index alone does not say which node array it
    // belongs to.
    return TomlItem(store_, node.item_kind, node.item);
}

std::uint32_t TomlEntry::next_index(const toml_detail::TomlStore* store, std::uint32_t index) {
    return store->entries[index].next;
}

// ---- TomlDocument

TomlDocument::TomlDocument(std::unique_ptr<toml_detail::TomlStore> store) : store_(std::move(store)) {}
// The moves and the destructor are defaulted in this file, where `TomlStore` is a complete type,
// as destroying the `unique_ptr` needs. A move passes on the pointer and leaves the store where it
// is, so handles stay valid.
TomlDocument::TomlDocument(TomlDocument&&) noexcept = default;
TomlDocument& TomlDocument::operator=(TomlDocument&&) noexcept = default;
TomlDocument::~TomlDocument() = default;

// Relies on the root table being node 0 of the store. The handle points into the store without
// owning it, so it must not outlive the document.
TomlTable TomlDocument::root() const { return TomlTable(store_.get(), 0); }

TomlStorage TomlDocument::release_storage() && {
    // Clearing comes before the store is handed on, so handles and views taken from this document
    // must not be read afterwards.
    store_->clear();
    return toml_detail::StorageAccess::keep(std::move(store_));
}

TomlStorage::TomlStorage() = default;
TomlStorage::TomlStorage(TomlStorage&&) noexcept = default;
TomlStorage& TomlStorage::operator=(TomlStorage&&) noexcept = default;
TomlStorage::~TomlStorage() = default;
std::string_view TomlDocument::text() const { return store_->text(); }

EditError toml_syntax_edit_error(const TomlSyntaxError& error, std::string_view text) {
    // An error without an offset is reported at the start of the text.
    return EditError::at_offset("invalid TOML syntax", text, error.offset.value_or(0));
}

}  // namespace vellumtide
