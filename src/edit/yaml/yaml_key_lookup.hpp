// Finding the entry of a mapping whose key is one segment of the key pointer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "edit/edit_error.hpp"
#include "edit/yaml/yaml_document.hpp"

namespace vellumtide {

// The index of the entry of `mapping` whose decoded key text is `key`, or nothing. Refuses a
// mapping holding a key that is not a plain or quoted scalar, is tagged or is the merge key
// "<<" (wherever it stands), and a mapping in which two keys match. Positions refer to `text`.
[[nodiscard]] Result<std::optional<std::uint32_t>> find_mapping_key(const YamlDocument& document, YamlNodeIndex mapping,
                                                                  std::string_view key, std::string_view text);

}  // namespace vellumtide
