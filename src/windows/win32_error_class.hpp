// The classes of a failed Win32 call that the transaction tells apart; the code itself is dropped.
#pragma once

#include <windows.h>

#include "transaction/file_system.hpp"

namespace vellumtide {

// not found: 2, 3, 15, 53, 67; already exists: 80, 183; sharing or lock violation: 32, 33;
// every other code: other.
[[nodiscard]] OsErrorClass classify_error(DWORD code);

// The answers of a rename with FileRenameInfoEx that mean the file system lacks it: 1, 50, 87.
[[nodiscard]] bool means_rename_not_supported(DWORD code);

}  // namespace vellumtide
