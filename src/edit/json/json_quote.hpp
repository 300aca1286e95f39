// Writing a text as a JSON string literal, for new member names.
#pragma once

#include <string>
#include <string_view>

namespace vellumtide {

// The text between quotation marks, with the quotation mark, the backslash and every control
// character below U+0020 escaped; everything else, "/" and non-ASCII included, copied as is.
[[nodiscard]] std::string quote_json_string(std::string_view text);

}  // namespace vellumtide
