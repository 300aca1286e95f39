// Semantic equality of YAML nodes, and whether a plain scalar is an ordinary string.
#pragma once

#include <string_view>

#include "edit/yaml/yaml_document.hpp"

namespace vellumtide {

// True when plain text `text` means the same as the quoted text: not empty, not null, a boolean,
// a number, an infinity or a not-a-number.
[[nodiscard]] bool plain_text_is_string(std::string_view text);

// Whether node `a` of `first` and node `b` of `second` mean the same. Anchored, tagged and alias
// nodes equal nothing; mapping order plays no part; a mapping with duplicate keys equals nothing.
[[nodiscard]] bool yaml_nodes_equal(const YamlDocument& first, YamlNodeIndex a, const YamlDocument& second,
                                    YamlNodeIndex b);

}  // namespace vellumtide
