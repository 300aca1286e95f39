// The one-line display form of an EditError on standard error.
#pragma once

#include <optional>
#include <string>

#include "edit/edit_error.hpp"
#include "edit/os_string.hpp"

namespace vellumtide {

// "path: line:column: message\n", with the path escaped and the position only when positioned.
[[nodiscard]] std::string format_error_line(const EditError& error, const std::optional<OsString>& shown_path);

// A path as text with its control characters escaped (\t, \n, \r, otherwise \u{hex}).
[[nodiscard]] std::string escape_control_characters(std::string_view text);

}  // namespace vellumtide
