// Key segments written as TOML keys: bare when they can be, quoted otherwise.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "edit/key_pointer.hpp"

namespace vellumtide {

// One segment as a TOML key: bare for ASCII letters, digits, "-" and "_"; otherwise a basic
// string, or a literal string for a backslash or double quote without a single quote (and no
// control character).
[[nodiscard]] std::string render_toml_key(std::string_view segment);

// The segments of `key` from `first` to the last, each rendered, joined by ".".
[[nodiscard]] std::string render_toml_key_path(const KeyPointer& key, std::size_t first);

}  // namespace vellumtide
