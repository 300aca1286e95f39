// "set" as splices: an existing value replaced by its exact range, a missing key written as
// one new line after the nearest header or as one new entry of the innermost inline table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "edit/edit_error.hpp"
#include "edit/key_pointer.hpp"
#include "edit/splice.hpp"
#include "edit/toml/toml_key_location.hpp"
#include "edit/toml/toml_value.hpp"

namespace vellumtide {

// CR LF when the text holds that pair anywhere, LF otherwise.
[[nodiscard]] std::string_view toml_document_newline(std::string_view text);
// The same for the text that `deletions` (disjoint, with no replacements) leave of `text`.
[[nodiscard]] std::string_view toml_document_newline(std::string_view text, SpliceList deletions);

// The splice that writes `value` over the found value's own text.
[[nodiscard]] Result<SpliceList> plan_toml_value_replacement(TomlValue found, const TomlNewValue& value);

// Where a new line goes: as the first line after the header of the key's innermost headed
// mapping, which starts at `header_start` and consumes `header_depth` segments, or at the top
// of the text for a key of the root.
struct TomlLineSite {
    std::size_t header_depth = 0;
    std::optional<std::uint64_t> header_start;  // none for the root
};

// The insertion that writes the missing key with `value` as a new line at `site`, ending with
// `newline`.
[[nodiscard]] Splice toml_line_insertion(std::string_view text, const KeyPointer& key, TomlLineSite site,
                                         const TomlNewValue& value, std::string_view newline);

// The one insertion that writes the missing key with `value`.
[[nodiscard]] Result<SpliceList> plan_toml_insertion(std::string_view text, const KeyPointer& key,
                                                     const TomlKeyLocation& location, const TomlNewValue& value);

}  // namespace vellumtide
