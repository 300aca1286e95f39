// The checks of a JSON tree that every parser target makes: ranges inside the text, strings
// that decode to UTF-8, and the same tree when the text is read again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "edit/json/json_editor.hpp"

namespace vellumtide::fuzz {

void check_json_parse(const std::uint8_t* data, std::size_t size, CommentsAllowed comments);

}  // namespace vellumtide::fuzz
