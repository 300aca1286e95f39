// "remove" of an existing key: the deletions that take it out of the text.
#pragma once

#include <string_view>

#include "edit/edit_error.hpp"
#include "edit/splice.hpp"
#include "edit/toml/toml_key_location.hpp"

namespace vellumtide {

// A table or array of tables loses its header lines and entry lines; a value its line, or,
// inside an inline table, its entry and one separating comma.
[[nodiscard]] Result<SpliceList> plan_toml_removal(std::string_view text, const TomlKeyLocation& location);

}  // namespace vellumtide
