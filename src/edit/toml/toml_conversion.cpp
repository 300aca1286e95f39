// Tables and arrays of tables seen as inline values, for comparing them with new values.
// The conversion is a view: no node is copied, so it costs nothing and cannot recurse.
#include "edit/toml/toml_document.hpp"


namespace vellumtide {

TomlValue TomlTable::as_value() const {
    return TomlValue(store_, index_, TomlValue::Source::table_node);
}

TomlValue TomlArrayOfTables::as_value() const {
    return TomlValue(store_, index_, TomlValue::Source::array_of_tables_node);
}

std::optional<TomlValue> TomlItem::as_value() const {
    switch (kind_) {
        case TomlItemKind::none:
            return std::nullopt;
        case TomlItemKind::value:
            return value();
        case TomlItemKind::table:
            return table().as_value();
        case TomlItemKind::array_of_tables:
            return array_of_tables().as_value();
    }
    return std::nullopt;
}

}  // namespace vellumtide
