// The refusal of an edit that cannot be made without disturbing the text around it.
#pragma once

#include "edit/edit_error.hpp"

namespace vellumtide {

[[nodiscard]] inline EditError cannot_preserve_toml() {
    return EditError::plain("cannot preserve surrounding configuration with this edit", ErrorInput::configuration);
}

}  // namespace vellumtide
