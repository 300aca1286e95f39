// The check after an edit: the new text is read again and must hold the new value at the key,
// or no longer hold the key.
#pragma once

#include <optional>
#include <string_view>

#include "edit/edit_error.hpp"
#include "edit/editor_contract.hpp"
#include "edit/json/json_document.hpp"
#include "edit/key_pointer.hpp"

namespace vellumtide {

// The value of a "set": its root in the value document and its bytes as written.
struct JsonNewValue {
    JsonValue root;
    std::string_view text;
};

// For a "set" (`value` present) the key must hold a value equal to `value`, or its exact bytes;
// for a "remove" the key must be gone. Refuses with "cannot preserve surrounding configuration
// with this edit", or with the reading or ambiguity error positioned in `new_text`. The tree of
// `new_text` is built in `storage`.
[[nodiscard]] Result<void> verify_json_edit(std::string_view new_text, const KeyPointer& key,
                                            std::optional<JsonNewValue> value, CommentsAllowed comments,
                                            JsonTreeStorage storage = {});

}  // namespace vellumtide
