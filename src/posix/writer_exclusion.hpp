// Keeping others from writing the configuration file while an edit runs: a lock that other runs
// of this program respect, and, where the kernel grants one, a read lease that every writer breaks.
#pragma once

#include "edit/edit_error.hpp"

namespace vellumtide::posix {

enum class Lease { held, unavailable };

// Takes the lock and tries for the lease on a descriptor open for reading. Another editor holding
// the lock, or any process holding the file open for writing, gives "configuration changed or is
// in use". Without leases on the file system, or for a caller that may not take one (neither the
// file's owner nor holding CAP_LEASE), the lock alone remains.
[[nodiscard]] Result<Lease> exclude_writers(int descriptor);

// Confirms that a held lease was not broken: nobody has opened the file for writing since.
[[nodiscard]] Result<void> confirm_lease(int descriptor, Lease lease);

}  // namespace vellumtide::posix
