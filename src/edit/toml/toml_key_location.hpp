// The walk of a key pointer through a parsed TOML document: where the key is or would be, and
// the two containers on the way that decide how it is written or cut out.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "edit/edit_error.hpp"
#include "edit/key_pointer.hpp"
#include "edit/toml/toml_document.hpp"

namespace vellumtide {

enum class TomlKeyOutcome : std::uint8_t { found, missing };

struct TomlKeyLocation {
    TomlKeyOutcome outcome = TomlKeyOutcome::missing;
    TomlItem found;                 // the item the last segment names, when found
    std::size_t found_segments = 0; // when missing: the segments found (the next one is absent)
    // The innermost mapping on the path with a header of its own, or the root.
    TomlTable header_table;
    std::size_t header_depth = 0;   // segments consumed up to and including header_table
    // The innermost inline table on the path that a dotted key did not make.
    std::optional<TomlTable> inline_table;
    std::size_t inline_depth = 0;
};

// Walks `key` from the root; refuses a parent segment that names something other than a
// mapping, at the start of that item in `text`.
[[nodiscard]] Result<TomlKeyLocation> locate_toml_key(const TomlDocument& document, std::string_view text,
                                                      const KeyPointer& key);

// The item at `pointer` (through mappings only), or kind none when it is absent.
[[nodiscard]] TomlItem look_up_toml_pointer(const TomlDocument& document, std::span<const std::string> pointer);

}  // namespace vellumtide
