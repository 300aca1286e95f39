// Validation of a path given on the command line: only a plain path below a drive letter is
// accepted, and it is rewritten into verbatim form so that nothing later normalizes it.
#pragma once

#include <optional>
#include <string_view>

#include "windows/windows_string.hpp"
#include "windows/windows_validated_path.hpp"

namespace vellumtide {

// The verbatim form of `path`, or nothing when the path is refused: a trailing separator, any
// prefix but "X:" and "\\?\X:" followed by a root separator, a ".." name, a "." name in verbatim
// form, a name ending in a dot or space, holding a control or forbidden character or naming a
// reserved device, or no name at all. Names are judged with unpaired surrogates read as U+FFFD
// and are kept unchanged in the result. The drive type is not asked here.
[[nodiscard]] std::optional<WindowsValidatedPath> validate_windows_path(WindowsStringView path);

}  // namespace vellumtide
