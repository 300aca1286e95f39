// How the command line sees the operating system's strings: as UTF-8 text, as absolute paths,
// and as paths to show in an error line. Each platform layer implements these.
#pragma once

#include <optional>
#include <string>

#include "edit/os_string.hpp"

namespace vellumtide {

// The argument as UTF-8, or nothing when it does not convert.
[[nodiscard]] std::optional<std::string> os_string_to_utf8(const OsString& argument);

// The path as UTF-8 text, with every part that is not valid Unicode shown as U+FFFD.
[[nodiscard]] std::string os_path_to_text(const OsString& path);

// Whether the platform's rules call the path absolute.
[[nodiscard]] bool is_absolute_path(const OsString& path);

}  // namespace vellumtide
