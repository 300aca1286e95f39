// The TOML editor: set or remove one key by splicing the text as read, keep an emptied
// parent mapping, and give the edited text with its verification.
#pragma once

#include <optional>
#include <string_view>

#include "edit/editor_contract.hpp"
#include "edit/key_pointer.hpp"

namespace vellumtide {

// A present `value` is a "set", its absence a "remove". The verification refers to `key`.
[[nodiscard]] EditorOutcome edit_toml(std::string_view configuration, const KeyPointer& key,
                                      std::optional<std::string_view> value);

}  // namespace vellumtide
