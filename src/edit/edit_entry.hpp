// The one door from the file transaction to the format editors.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "edit/edit_error.hpp"
#include "edit/editor_contract.hpp"
#include "edit/format.hpp"
#include "edit/key_pointer.hpp"

namespace vellumtide {

// `changed` holds the complete new configuration bytes (byte-order mark restored); absent means
// the edit leaves the file as it is.
struct EditOutcome {
    std::optional<std::string> changed;
};

// A new configuration ready to be written: `mark` (the old text's byte-order mark, or nothing)
// followed by `text`, and the verification of `text`, still to be run.
struct PreparedEdit {
    std::string_view mark;
    std::string text;
    EditVerification verification;
};

// Checks both texts for size and UTF-8, strips the byte-order mark, runs the editor of `format`
// and decides whether anything changed (a configuration, value or edited configuration longer
// than `size_limit` bytes after the mark is refused with "configuration is too large" or "value is
// too large"), leaving the verification of the new text to the caller.
// No edit: the file stays as it is. The verification refers to `key` and `value`.
[[nodiscard]] Result<std::optional<PreparedEdit>> prepare_edit(Format format,
                                                               std::optional<std::string_view> configuration,
                                                               const KeyPointer& key,
                                                               std::optional<std::string_view> value,
                                                               std::size_t size_limit = max_text_size);

// The whole edit at once: prepared and verified, with the byte-order mark restored in front of
// the new text. A present `value` makes the request a "set".
[[nodiscard]] Result<EditOutcome> run_edit_entry(Format format, std::optional<std::string_view> configuration,
                                                 const KeyPointer& key, std::optional<std::string_view> value);
// The same under a smaller size limit, so that tests reach the refusals without gigabytes.
[[nodiscard]] Result<EditOutcome> run_edit_entry(Format format, std::optional<std::string_view> configuration,
                                                 const KeyPointer& key, std::optional<std::string_view> value,
                                                 std::size_t size_limit);

}  // namespace vellumtide
