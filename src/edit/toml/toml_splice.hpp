// splice_toml: one edit of a TOML text, from the parse to the applied splices.
#pragma once

#include <cstdint>
#include <string_view>

#include "edit/editor_contract.hpp"
#include "edit/key_pointer.hpp"
#include "edit/toml/toml_value.hpp"

namespace vellumtide {

// A "set" with its new value, or a "remove".
class TomlChange {
public:
    [[nodiscard]] static TomlChange set(const TomlNewValue& value) { return TomlChange(&value); }
    [[nodiscard]] static TomlChange remove() { return TomlChange(nullptr); }
    // The value of a "set"; none for a "remove".
    [[nodiscard]] const TomlNewValue* new_value() const { return value_; }

private:
    explicit TomlChange(const TomlNewValue* value) : value_(value) {}
    const TomlNewValue* value_;
};

// What the document of a "remove" tells about the parent mapping of the removed key: a table
// with a header of its own, or an inline table written with braces, stays when one of its
// entries is cut out; any other parent may go with its last entry.
enum class RemovedKeyParent : std::uint8_t { may_vanish, stays };

// Parses `text`, finds `key` and applies the change as splices of the text. No text means
// nothing changes.
[[nodiscard]] EditorResult splice_toml(std::string_view text, const KeyPointer& key, TomlChange change);
// The same, parsing into `storage` and leaving the memory there for the caller's next parse.
[[nodiscard]] EditorResult splice_toml(std::string_view text, const KeyPointer& key, TomlChange change,
                                       TomlStorage& storage);
// The same, telling also what becomes of the parent mapping of a removed key.
[[nodiscard]] EditorResult splice_toml(std::string_view text, const KeyPointer& key, TomlChange change,
                                       TomlStorage& storage, RemovedKeyParent& parent);

}  // namespace vellumtide
