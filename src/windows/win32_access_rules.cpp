// Copy of the discretionary access control list; owner, group and SACL stay the target's own.
#include "windows/win32_access_rules.hpp"

#include <cstdint>
#include <memory>

namespace vellumtide {

AccessRuleCopy copy_dacl(HANDLE source, HANDLE target) {
    DWORD needed = 0;
    (void)GetKernelObjectSecurity(source, DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0) return AccessRuleCopy::not_read;
    // Zero-filled and aligned to 8, its size rounded up to a multiple of 8.
    const auto descriptor = std::make_unique<std::uint64_t[]>((needed + 7) / 8);
    if (!GetKernelObjectSecurity(source, DACL_SECURITY_INFORMATION, descriptor.get(), needed, &needed)) {
        return AccessRuleCopy::not_read;
    }
    if (!SetKernelObjectSecurity(target, DACL_SECURITY_INFORMATION, descriptor.get())) {
        return AccessRuleCopy::not_applied;
    }
    return AccessRuleCopy::copied;
}

}  // namespace vellumtide
