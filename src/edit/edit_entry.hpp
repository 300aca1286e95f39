// The one door from the file transaction to the format editors.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "edit/edit_error.hpp"
#include "edit/format.hpp"
#include "edit/key_pointer.hpp"

namespace vellumtide {

// `changed` holds the complete new configuration bytes (byte-order mark restored); absent means
// the edit leaves the file as it is.
struct EditOutcome {
    std::optional<std::string> changed;
};

// Checks both texts for size and UTF-8, strips and restores the byte-order mark, runs the editor
// of `format` and decides whether anything changed. A present `value` makes the request a "set".
// A configuration, value or edited configuration longer than `max_text_size` bytes (after the
// mark) is refused with "configuration is too large" or "value is too large".
[[nodiscard]] Result<EditOutcome> run_edit_entry(Format format, std::optional<std::string_view> configuration,
                                                 const KeyPointer& key, std::optional<std::string_view> value);
// The same under a smaller size limit, so that tests reach the refusals without gigabytes.
[[nodiscard]] Result<EditOutcome> run_edit_entry(Format format, std::optional<std::string_view> configuration,
                                                 const KeyPointer& key, std::optional<std::string_view> value,
                                                 std::size_t size_limit);

}  // namespace vellumtide
