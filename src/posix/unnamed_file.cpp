// O_TMPFILE in the guarded directory, named by linkat just before the rename.
#include "posix/unnamed_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "posix/system_calls.hpp"

namespace vellumtide::posix {
namespace {

bool unnamed_wanted = true;

}  // namespace

UniqueDescriptor create_unnamed_file(int directory, mode_t mode) {
    if (!unnamed_wanted) return UniqueDescriptor();
    // Without O_EXCL, so that the file may be given a name later.
    return UniqueDescriptor(
        retry_on_interrupt([&] { return ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); }));
}

int give_name(int descriptor, int directory, const char* name) {
    // Through /proc no capability is needed; AT_EMPTY_PATH, where /proc is missing, needs
    // CAP_DAC_READ_SEARCH.
    char own_path[32] = "/proc/self/fd/";
    const std::to_chars_result end = std::to_chars(own_path + 14, own_path + sizeof own_path - 1, descriptor);
    *end.ptr = '\0';
    if (retry_on_interrupt([&] { return ::linkat(AT_FDCWD, own_path, directory, name, AT_SYMLINK_FOLLOW); }) == 0) {
        return 0;
    }
    if (errno != ENOENT) return -1;
    return retry_on_interrupt([&] { return ::linkat(descriptor, "", directory, name, AT_EMPTY_PATH); });
}

void set_unnamed_temporary_files(bool wanted) { unnamed_wanted = wanted; }

}  // namespace vellumtide::posix
