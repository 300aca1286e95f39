// Parsing of the --key text ("/a/b", with "~0" for "~" and "~1" for "/") into a KeyPointer.
#pragma once

#include <optional>
#include <string_view>

#include "edit/key_pointer.hpp"

namespace vellumtide {

// Nothing when the text is empty, lacks the leading "/", or holds a "~" not followed by 0 or 1.
[[nodiscard]] std::optional<KeyPointer> parse_key_pointer(std::string_view text);

}  // namespace vellumtide
