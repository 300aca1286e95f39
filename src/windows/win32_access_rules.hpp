// The DACL of the configuration file carried to the temporary file that replaces it.
#pragma once

#include <windows.h>

namespace vellumtide {

enum class AccessRuleCopy { copied, not_read, not_applied };

// GetKernelObjectSecurity on `source` (size first, then the descriptor), SetKernelObjectSecurity
// on `target`, both with DACL_SECURITY_INFORMATION only.
[[nodiscard]] AccessRuleCopy copy_dacl(HANDLE source, HANDLE target);

}  // namespace vellumtide
