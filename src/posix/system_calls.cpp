// Retrying and complete-transfer helpers over read, write, fstat and fstatat.
#include "posix/system_calls.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "posix/unique_descriptor.hpp"

namespace vellumtide::posix {

void UniqueDescriptor::reset() {
    // On Linux the descriptor is released even when close reports EINTR, so it is never repeated.
    if (descriptor_ >= 0) ::close(std::exchange(descriptor_, -1));
}

std::optional<struct stat> status_of_descriptor(int descriptor) {
    struct stat status {};
    if (retry_on_interrupt([&] { return ::fstat(descriptor, &status); }) != 0) return std::nullopt;
    return status;
}

std::optional<struct stat> status_of_entry(int directory, const char* name) {
    struct stat status {};
    if (retry_on_interrupt([&] { return ::fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW); }) != 0) {
        return std::nullopt;
    }
    return status;
}

std::optional<std::string> read_from_start(int descriptor) {
    constexpr std::size_t chunk = 64 * 1024;
    std::string bytes;
    if (const std::optional<struct stat> status = status_of_descriptor(descriptor); status && status->st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(status->st_size) + 1);
    }
    off_t offset = 0;
    for (;;) {
        const std::size_t used = bytes.size();
        bytes.resize(std::max(bytes.capacity(), used + chunk));
        const ssize_t count =
            retry_on_interrupt([&] { return ::pread(descriptor, bytes.data() + used, bytes.size() - used, offset); });
        if (count < 0) return std::nullopt;
        bytes.resize(used + static_cast<std::size_t>(count));
        if (count == 0) return bytes;
        offset += count;
    }
}

bool write_completely(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = retry_on_interrupt([&] { return ::write(descriptor, bytes.data(), bytes.size()); });
        if (count <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

}  // namespace vellumtide::posix
