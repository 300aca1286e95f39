// The removal of one entry of an inline table, with one separating comma.
#pragma once

#include <string_view>

#include "edit/edit_error.hpp"
#include "edit/splice.hpp"
#include "edit/toml/toml_document.hpp"

namespace vellumtide {

// Appends the deletions of the entry of `table` whose value spans `value`: from its key to
// the end of the value, and the comma after it (or, for the last entry, the comma before it
// and a trailing comma). The blanks on both sides stay.
[[nodiscard]] Result<void> remove_inline_entry(std::string_view text, TomlTable table, ByteRange value,
                                               SpliceList& splices);

}  // namespace vellumtide
