// The YAML editor: set or remove one key of a YAML configuration by splicing its text.
#pragma once

#include <optional>
#include <string_view>

#include "edit/editor_contract.hpp"
#include "edit/key_pointer.hpp"

namespace vellumtide {

// A present `value` makes the edit a "set". Returns no text when nothing changes. The
// verification refers to `key`.
[[nodiscard]] EditorOutcome edit_yaml(std::string_view configuration, const KeyPointer& key,
                                      std::optional<std::string_view> value);

}  // namespace vellumtide
