// A configuration or value path in its validated verbatim form, and its split into parent
// directory and last name.
#pragma once

#include <string>
#include <string_view>

#include "windows/windows_string.hpp"

namespace vellumtide {

// "\\?\" + upper-case drive letter + ":\" + at least one name, names joined by single
// backslashes, no separator at the end.
struct WindowsValidatedPath {
    WindowsString full;
    char16_t drive_letter;  // upper case; its root "X:\" is what the drive type is asked of
};

struct WindowsPathSplit {
    WindowsString directory;  // the drive root "\\?\X:\" for a file in the root directory
    WindowsString name;
};

// The root directory of a drive, "X:\", as the drive-type query takes it.
[[nodiscard]] WindowsString windows_drive_root(char16_t drive_letter);

// Splits a validated path at its last backslash.
[[nodiscard]] WindowsPathSplit split_validated_path(const WindowsValidatedPath& path);

}  // namespace vellumtide
