// The directory guard on Win32: every directory of the chain opened from the drive root down,
// tested for redirections, created where missing when asked, and tested again before the rename.
#pragma once

#include <memory>
#include <optional>

#include "edit/edit_error.hpp"
#include "windows/win32_handles.hpp"
#include "windows/windows_string.hpp"

namespace vellumtide {

// `directory` is a validated directory path ("\\?\X:\" or "\\?\X:\name\..."). Without creation a
// missing directory gives no guard, with every handle opened so far closed again.
[[nodiscard]] Result<std::optional<std::unique_ptr<DirectoryGuard>>> guard_directory_chain(
    const WindowsString& directory, DirectoryCreation creation);

// Reads the attributes of every held directory again; a failure or a new reparse point refuses.
[[nodiscard]] Result<void> recheck_directory_chain(const Win32DirectoryGuard& guard);

}  // namespace vellumtide
