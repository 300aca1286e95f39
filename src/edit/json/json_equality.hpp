// Structural comparison of two JSON values, used to tell an edit that changes nothing.
#pragma once

#include "edit/json/json_document.hpp"

namespace vellumtide {

// Strings compare by decoded text, numbers by their literal bytes, arrays element by element in
// order, objects by member names regardless of order. An object that holds a name twice is
// unequal to everything, itself included. The values may belong to different documents.
[[nodiscard]] bool json_values_equal(JsonValue a, JsonValue b);

}  // namespace vellumtide
