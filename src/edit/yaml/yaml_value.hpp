// The value of a "set": read from the value text and written again as one line of flow YAML.
#pragma once

#include <string>
#include <string_view>

#include "edit/edit_error.hpp"
#include "edit/yaml/yaml_document.hpp"

namespace vellumtide {

struct YamlValue {
    YamlDocument document;  // the value as read; `node` is its root
    YamlNodeIndex node = 0;
    std::string rendered;  // one line, no line feed or carriage return
};

// Reads the value text, renders it, and checks that the rendering reads back as the same value.
// Errors carry `input` = value.
[[nodiscard]] Result<YamlValue> read_yaml_value(std::string_view text);

// Mappings in braces, sequences in brackets, plain scalars as they are unless they hold a flow
// indicator or a line break, every other scalar as a JSON string. Refuses anchors, aliases and tags.
[[nodiscard]] Result<std::string> render_flow_value(const YamlDocument& document, YamlNodeIndex node);

}  // namespace vellumtide
