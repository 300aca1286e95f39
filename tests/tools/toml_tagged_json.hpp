// A parsed TOML document written as the tagged JSON of the TOML conformance suite.
#pragma once

#include <string>

#include "edit/toml/toml_document.hpp"

namespace vellumtide {

// Tables become objects, arrays (and arrays of tables) arrays, every other value
// {"type": ..., "value": ...} with the value as a string.
[[nodiscard]] std::string toml_tagged_json(const TomlDocument& document);

}  // namespace vellumtide
