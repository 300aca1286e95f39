// The JSON and JSONC editor: set or remove one member by splicing the text as read.
#pragma once

#include <optional>
#include <string_view>

#include "edit/editor_contract.hpp"
#include "edit/key_pointer.hpp"

namespace vellumtide {

// A present `value` is a "set", its absence a "remove". The new text comes with its verification,
// which refers to `key` and the `value` text.
[[nodiscard]] EditorOutcome run_json_editor(std::string_view configuration, const KeyPointer& key,
                                            std::optional<std::string_view> value, CommentsAllowed comments,
                                            ConfigurationPresence presence);

}  // namespace vellumtide
