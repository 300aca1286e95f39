// "set" as splices: an existing value replaced by its exact range, a missing key written as
// one new line after the nearest header or as one new entry of the innermost inline table.
#pragma once

#include <string_view>

#include "edit/edit_error.hpp"
#include "edit/key_pointer.hpp"
#include "edit/splice.hpp"
#include "edit/toml/toml_key_location.hpp"
#include "edit/toml/toml_value.hpp"

namespace vellumtide {

// CR LF when the text holds that pair anywhere, LF otherwise.
[[nodiscard]] std::string_view toml_document_newline(std::string_view text);

// The splice that writes `value` over the found value's own text.
[[nodiscard]] Result<SpliceList> plan_toml_value_replacement(TomlValue found, const TomlNewValue& value);

// The one insertion that writes the missing key with `value`.
[[nodiscard]] Result<SpliceList> plan_toml_insertion(std::string_view text, const KeyPointer& key,
                                                     const TomlKeyLocation& location, const TomlNewValue& value);

}  // namespace vellumtide
