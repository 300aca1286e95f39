// The one door from the file transaction to the format editors.
#pragma once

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

// Checks both texts for UTF-8, strips and restores the byte-order mark, runs the editor of
// `format` and decides whether anything changed. A present `value` makes the request a "set".
[[nodiscard]] Result<EditOutcome> run_edit_entry(Format format, std::optional<std::string_view> configuration,
                                                 const KeyPointer& key, std::optional<std::string_view> value);

}  // namespace vellumtide
