// flock and F_SETLEASE on the first reading descriptor of the configuration.
#include "posix/writer_exclusion.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include "posix/system_calls.hpp"
#include "transaction/transaction_messages.hpp"

namespace vellumtide::posix {

using messages::file_failure;

Result<Lease> exclude_writers(int descriptor) {
    if (retry_on_interrupt([&] { return ::flock(descriptor, LOCK_EX | LOCK_NB); }) != 0) {
        if (errno == EWOULDBLOCK) return file_failure(messages::changed_or_in_use);
        return file_failure(messages::open_file);
    }
    if (retry_on_interrupt([&] { return ::fcntl(descriptor, F_SETLEASE, F_RDLCK); }) == 0) return Lease::held;
    // EAGAIN: the file is open for writing somewhere. Anything else (EACCES, EINVAL, ...) means no
    // lease can be had here.
    if (errno == EAGAIN) return file_failure(messages::changed_or_in_use);
    return Lease::unavailable;
}

Result<void> confirm_lease(int descriptor, Lease lease) {
    switch (lease) {
        case Lease::unavailable:
            return {};
        case Lease::held:
            // A lease being broken already reports the type it is broken to.
            if (::fcntl(descriptor, F_GETLEASE) != F_RDLCK) return file_failure(messages::changed_or_in_use);
            return {};
    }
    return {};
}

}  // namespace vellumtide::posix
