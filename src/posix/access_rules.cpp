// Owner, group, the POSIX access ACL and the mode, copied in the order that keeps each intact: a
// change of owner clears set-id bits, and setting or removing an ACL rewrites the group bits.
#include "posix/access_rules.hpp"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "posix/system_calls.hpp"
#include "transaction/transaction_messages.hpp"

namespace vellumtide::posix {
namespace {

using messages::file_failure;

constexpr const char* access_acl = "system.posix_acl_access";

// The extended ACL of the file; no value when it has none (or its file system keeps none).
Result<std::optional<std::string>> read_access_acl(int source) {
    const ssize_t size = retry_on_interrupt([&] { return ::fgetxattr(source, access_acl, nullptr, 0); });
    if (size < 0) {
        if (errno == ENODATA || errno == ENOTSUP) return std::optional<std::string>();
        return file_failure(messages::read_access_rules);
    }
    std::string acl(static_cast<std::size_t>(size), '\0');
    const ssize_t read = retry_on_interrupt([&] { return ::fgetxattr(source, access_acl, acl.data(), acl.size()); });
    if (read < 0) return file_failure(messages::read_access_rules);
    acl.resize(static_cast<std::size_t>(read));
    return std::optional<std::string>(std::move(acl));
}

// Sets the ACL, or without one removes any the new file inherited from a default ACL of its directory.
Result<void> apply_access_acl(int target, const std::optional<std::string>& acl) {
    if (acl) {
        if (retry_on_interrupt([&] { return ::fsetxattr(target, access_acl, acl->data(), acl->size(), 0); }) != 0) {
            return file_failure(messages::preserve_access_rules);
        }
        return {};
    }
    if (retry_on_interrupt([&] { return ::fremovexattr(target, access_acl); }) != 0 && errno != ENODATA &&
        errno != ENOTSUP) {
        return file_failure(messages::preserve_access_rules);
    }
    return {};
}

}  // namespace

Result<void> copy_access_rules(int source, int target) {
    const std::optional<struct stat> wanted = status_of_descriptor(source);
    const std::optional<struct stat> current = status_of_descriptor(target);
    if (!wanted) return file_failure(messages::read_access_rules);
    Result<std::optional<std::string>> acl = read_access_acl(source);
    if (!acl) return forward_error(acl);
    if (!current) return file_failure(messages::preserve_access_rules);

    if (current->st_uid != wanted->st_uid || current->st_gid != wanted->st_gid) {
        if (retry_on_interrupt([&] { return ::fchown(target, wanted->st_uid, wanted->st_gid); }) != 0) {
            return file_failure(messages::preserve_access_rules);
        }
    }
    Result<void> applied = apply_access_acl(target, *acl);
    if (!applied) return applied;
    if (retry_on_interrupt([&] { return ::fchmod(target, wanted->st_mode & 07777); }) != 0) {
        return file_failure(messages::preserve_access_rules);
    }
    return {};
}

}  // namespace vellumtide::posix
