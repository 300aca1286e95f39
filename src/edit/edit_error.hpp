// The one error record of the program, returned through std::expected and passed upward unchanged.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "edit/os_string.hpp"

namespace vellumtide {

// A fixed message of the program. Only string literals convert to it, so no message is ever
// assembled at run time.
class Message {
public:
    template <std::size_t N>
    consteval Message(const char (&literal)[N]) : text_(literal) {}

    [[nodiscard]] constexpr const char* text() const { return text_; }
    friend bool operator==(Message a, Message b) { return std::string_view(a.text_) == b.text_; }

private:
    const char* text_;
};

enum class ErrorKind { plain, positioned };

// Which of the two texts handed to the edit core an error concerns.
enum class ErrorInput { configuration, value };

struct EditError {
    ErrorKind kind = ErrorKind::plain;
    std::uint64_t line = 0;    // from 1; meaningful only when positioned
    std::uint64_t column = 0;  // from 1, in Unicode scalar values
    std::optional<OsString> path;
    Message message;
    ErrorInput input = ErrorInput::configuration;

    [[nodiscard]] static EditError plain(Message message, ErrorInput input);
    // A positioned error about `text` at byte `offset` (clamped, moved back to a character start).
    [[nodiscard]] static EditError at_offset(Message message, std::string_view text, std::size_t offset);
};

template <class T>
using Result = std::expected<T, EditError>;

// Passes the error of a failed result upward unchanged.
template <class T>
[[nodiscard]] std::unexpected<EditError> forward_error(Result<T>& failed) {
    return std::unexpected(std::move(failed.error()));
}

}  // namespace vellumtide
