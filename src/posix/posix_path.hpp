// Validation of an absolute POSIX path into the layer's validated form.
#pragma once

#include <string_view>
#include <vector>

#include "edit/edit_error.hpp"
#include "transaction/file_system.hpp"

namespace vellumtide::posix {

// Accepts "/" followed by names; empty and "." names are dropped. Refuses a relative path, a final
// "/", a ".." name, a NUL byte and the root alone. The result is "/" and the names joined by "/".
[[nodiscard]] Result<ValidatedPath> validate_posix_path(std::string_view path);

// The names of a validated path, root first; none for "/".
[[nodiscard]] std::vector<std::string_view> path_names(std::string_view validated);

}  // namespace vellumtide::posix
