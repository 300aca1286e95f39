// What every format editor is told and returns, the refusal they share, and the one limit on
// the size of the texts they read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "edit/edit_error.hpp"

namespace vellumtide {

// Whether the configuration file existed (even empty) or not; only the JSON editor asks.
enum class ConfigurationPresence { absent, existed };

// Whether "//" and "/* */" comments are part of the format (jsonc) or not (json).
enum class CommentsAllowed { no, yes };

// What every editor returns: no text (nothing to change), a new text, or an EditError.
using EditorResult = Result<std::optional<std::string>>;

// The refusal of an edit that would change more than the edited key, or cut a character.
[[nodiscard]] inline EditError cannot_preserve_configuration(ErrorInput input = ErrorInput::configuration) {
    return EditError::plain("cannot preserve surrounding configuration with this edit", input);
}

// The largest configuration, value and edited configuration, in bytes (1 GiB), after the
// byte-order mark. Every offset the editors keep fits 32 bits with room to spare, and the text
// an edit makes out of a configuration and a value of this size still does.
inline constexpr std::size_t max_text_size = std::size_t{1} << 30;

}  // namespace vellumtide
