// What every editor returns: no text (nothing to change), a new text, or an EditError.
#pragma once

#include <optional>
#include <string>

#include "edit/edit_error.hpp"

namespace vellumtide {

using EditorResult = Result<std::optional<std::string>>;

}  // namespace vellumtide
