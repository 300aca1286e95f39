// Carrying the access rules of a replaced file onto the file that replaces it.
#pragma once

#include "edit/edit_error.hpp"

namespace vellumtide::posix {

// Gives `target` the owner, group, permission bits and access ACL of `source`. A change of owner
// or group that is not permitted is refused, so a file never passes to another owner.
[[nodiscard]] Result<void> copy_access_rules(int source, int target);

}  // namespace vellumtide::posix
