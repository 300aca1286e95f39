// What every format editor is told and returns, the refusal they share, and the one limit on
// the size of the texts they read.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "edit/edit_error.hpp"

namespace vellumtide {

// Whether the configuration file existed (even empty) or not; only the JSON editor asks.
enum class ConfigurationPresence { absent, existed };

// Whether "//" and "/* */" comments are part of the format (jsonc) or not (json).
enum class CommentsAllowed { no, yes };

// No text (nothing to change), a new text, or an EditError: what a splicing step gives, and what
// an edit gives once it has been verified.
using EditorResult = Result<std::optional<std::string>>;

// The check that a new text holds exactly the edit: the text is read again from scratch and the key
// must hold the new value, or be gone. It owns what it compares with, but refers to the key and the
// value text the editor was given, which must outlive it. It may run on another thread while the
// new text is written; it is called at most once, with the text it came with.
using EditVerification = std::move_only_function<Result<void>(std::string_view new_text)>;

// A new text, not yet verified, and its verification.
struct EditedText {
    std::string text;
    EditVerification verification;
};

// What every editor returns: no text (nothing to change), a new text with its verification, or an
// EditError.
using EditorOutcome = Result<std::optional<EditedText>>;

// Runs the verification of an edit at once: the verified new text, no text, or the first error.
[[nodiscard]] inline EditorResult verify_now(EditorOutcome outcome) {
    if (!outcome) return std::unexpected(std::move(outcome.error()));
    if (!outcome->has_value()) return std::optional<std::string>{};
    EditedText& edited = **outcome;
    Result<void> verified = edited.verification(edited.text);
    if (!verified) return std::unexpected(std::move(verified.error()));
    return std::optional<std::string>{std::move(edited.text)};
}

// A verification with nothing left to check: the editor has read the new text already.
[[nodiscard]] inline EditVerification already_verified() {
    return [](std::string_view) -> Result<void> { return {}; };
}

// The refusal of an edit that would change more than the edited key, or cut a character.
[[nodiscard]] inline EditError cannot_preserve_configuration(ErrorInput input = ErrorInput::configuration) {
    return EditError::plain("cannot preserve surrounding configuration with this edit", input);
}

// The largest configuration, value and edited configuration, in bytes (1 GiB), after the
// byte-order mark. Every offset the editors keep fits 32 bits with room to spare, and the text
// an edit makes out of a configuration and a value of this size still does.
inline constexpr std::size_t max_text_size = std::size_t{1} << 30;

}  // namespace vellumtide
