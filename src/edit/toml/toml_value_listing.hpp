// The value listing of a table: its values with their key paths, dotted tables flattened.
#pragma once

#include <vector>

#include "edit/toml/toml_document.hpp"

namespace vellumtide {

struct TomlListedValue {
    std::vector<TomlEntry> key_path;  // from the table's own entry down to the value's entry
    std::uint64_t key_start = 0;      // the start of the pair's whole key on its own line
    TomlValue value;
};

// Visits the entries in order: an entry holding a dotted table or dotted inline table adds
// that table's listing under its key; an entry holding any other value adds itself; entries
// holding other tables or arrays of tables add nothing.
[[nodiscard]] std::vector<TomlListedValue> toml_value_listing(TomlTable table);

}  // namespace vellumtide
