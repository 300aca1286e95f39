// Whether two TOML values are the same value, whatever the form they were written in.
#pragma once

#include "edit/toml/toml_document.hpp"

namespace vellumtide {

// Kinds must match; strings by decoded bytes; floats by bit pattern, any two NaNs equal;
// datetimes part by part (an offset Z differs from +00:00); arrays element by element in
// order; inline tables by key, in any order and layout.
[[nodiscard]] bool toml_values_equal(TomlValue a, TomlValue b);

}  // namespace vellumtide
