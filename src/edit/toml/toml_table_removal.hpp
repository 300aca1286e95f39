// The deletion of a table or array of tables: its header lines and the lines of all its
// entries, sub-tables included.
#pragma once

#include <string_view>

#include "edit/edit_error.hpp"
#include "edit/splice.hpp"
#include "edit/toml/toml_document.hpp"

namespace vellumtide {

// Appends to `splices` the deletions that take `item` out of `text` when it is a table or an
// array of tables; any other item adds nothing.
[[nodiscard]] Result<void> collect_table_removals(std::string_view text, TomlItem item, SpliceList& splices);

}  // namespace vellumtide
