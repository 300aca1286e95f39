// Looking at an entry through an O_PATH descriptor before anything reads it.
#include "posix/reading_opening.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include "posix/system_calls.hpp"
#include "transaction/transaction_messages.hpp"

namespace vellumtide::posix {
namespace {

using messages::file_failure;

// ENOTDIR counts too: when an earlier part of the path is no directory, nothing can exist under
// it.
bool is_absent(int error) { return error == ENOENT || error == ENOTDIR; }

}  // namespace

FileKind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::regular;
    if (S_ISDIR(mode)) return FileKind::directory;
    if (S_ISLNK(mode)) return FileKind::link;
    return FileKind::other;
}

Result<std::optional<OpenedEntry>> open_entry_for_reading(int directory, const char* name) {
    // O_PATH only locates the entry, so a FIFO does not block and a device is not opened. With
    // O_NOFOLLOW it yields a descriptor of a link itself instead of failing with ELOOP.
    UniqueDescriptor place(
        retry_on_interrupt([&] { return ::openat(directory, name, O_PATH | O_NOFOLLOW | O_CLOEXEC); }));
    if (!place.held()) {
        if (is_absent(errno)) return std::optional<OpenedEntry>();
        return file_failure(messages::open_file);
    }
    const std::optional<struct stat> looked = status_of_descriptor(place.get());
    if (!looked) return file_failure(messages::open_file);
    const FileKind kind = kind_of(looked->st_mode);
    if (kind != FileKind::regular) return std::optional<OpenedEntry>(OpenedEntry{std::move(place), kind});

    // The name may be swapped after the look: O_NONBLOCK keeps a FIFO put there from hanging this
    // open.
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    UniqueDescriptor file(retry_on_interrupt([&] { return ::openat(directory, name, flags); }));
    if (!file.held()) {
        // Gone or swapped for a link since it was looked at.
        if (is_absent(errno) || errno == ELOOP) return file_failure(messages::changed_or_in_use);
        return file_failure(messages::open_file);
    }
    const std::optional<struct stat> opened = status_of_descriptor(file.get());
    if (!opened) return file_failure(messages::open_file);
    // The second open went by name again and may have reached another file. `place` is still open,
    // which keeps its inode number from being reused, so equal ids mean the same file.
    if (inode_id(*opened) != inode_id(*looked)) return file_failure(messages::changed_or_in_use);
    return std::optional<OpenedEntry>(OpenedEntry{std::move(file), FileKind::regular});
}

}  // namespace vellumtide::posix
