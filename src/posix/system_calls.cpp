// Retrying and complete-transfer helpers over read, write, fstat and fstatat.
#include "posix/system_calls.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "posix/parallel_parts.hpp"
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

namespace {

// Transfers go in pieces of this size: one call for a whole large file is several times slower,
// as the kernel then works through the whole buffer at once.
constexpr std::size_t transfer_chunk = 1 << 20;

// Fills `buffer` from `offset` on until it is full or the file ends; the count read, or -1.
ssize_t read_at(int descriptor, char* buffer, std::size_t size, off_t offset) {
    std::size_t used = 0;
    while (used < size) {
        const std::size_t piece = std::min(size - used, transfer_chunk);
        const ssize_t count = retry_on_interrupt(
            [&] { return ::pread(descriptor, buffer + used, piece, offset + static_cast<off_t>(used)); });
        if (count < 0) return -1;
        if (count == 0) break;
        used += static_cast<std::size_t>(count);
    }
    return static_cast<ssize_t>(used);
}

std::size_t reported_size(int descriptor) {
    const std::optional<struct stat> status = status_of_descriptor(descriptor);
    return status && status->st_size > 0 ? static_cast<std::size_t>(status->st_size) : 0;
}

// Fills `buffer` with the first `size` bytes of the file, in parts read at the same time; the
// count read, or -1. A file that shrank meanwhile is read again from its start, in one go.
ssize_t read_start_in_parts(int descriptor, char* buffer, std::size_t size) {
    const PartOutcome outcome = run_in_parts(size, [&](std::size_t offset, std::size_t length) {
        const ssize_t count = read_at(descriptor, buffer + offset, length, static_cast<off_t>(offset));
        if (count < 0) return PartOutcome::failed;
        return static_cast<std::size_t>(count) == length ? PartOutcome::complete : PartOutcome::incomplete;
    });
    switch (outcome) {
        case PartOutcome::complete: return static_cast<ssize_t>(size);
        case PartOutcome::incomplete: return read_at(descriptor, buffer, size, 0);
        case PartOutcome::failed: return -1;
    }
    return -1;
}

// Whether the file holds `expected` from its start on (it may go on after it), compared in
// parts at the same time, each chunk by chunk, so that a second copy of the file is never held.
PartOutcome compare_start_in_parts(int descriptor, std::string_view expected) {
    return run_in_parts(expected.size(), [&](std::size_t offset, std::size_t length) {
        std::string chunk(std::min(transfer_chunk, length), '\0');
        for (std::size_t compared = 0; compared < length;) {
            const std::size_t piece = std::min(chunk.size(), length - compared);
            const ssize_t count = read_at(descriptor, chunk.data(), piece, static_cast<off_t>(offset + compared));
            if (count < 0) return PartOutcome::failed;
            if (static_cast<std::size_t>(count) != piece) return PartOutcome::incomplete;
            if (std::string_view(chunk.data(), piece) != expected.substr(offset + compared, piece)) {
                return PartOutcome::incomplete;
            }
            compared += piece;
        }
        return PartOutcome::complete;
    });
}

std::optional<std::string> read_all_from_start(int descriptor) {
    // The size the file reports is read straight into the buffer, which is not zero-filled first.
    std::string bytes;
    bool failed = false;
    bytes.resize_and_overwrite(reported_size(descriptor), [&](char* data, std::size_t size) {
        const ssize_t count = read_start_in_parts(descriptor, data, size);
        failed = count < 0;
        return failed ? 0 : static_cast<std::size_t>(count);
    });
    if (failed) return std::nullopt;
    // A file that grew meanwhile is read on to its end.
    std::string more(transfer_chunk, '\0');
    for (;;) {
        const ssize_t count = read_at(descriptor, more.data(), more.size(), static_cast<off_t>(bytes.size()));
        if (count < 0) return std::nullopt;
        if (count == 0) return bytes;
        bytes.append(more, 0, static_cast<std::size_t>(count));
    }
}

std::optional<bool> compare_from_start(int descriptor, std::string_view expected) {
    if (reported_size(descriptor) != expected.size()) return false;
    switch (compare_start_in_parts(descriptor, expected)) {
        case PartOutcome::complete: break;
        case PartOutcome::incomplete: return false;
        case PartOutcome::failed: return std::nullopt;
    }
    // Nothing may follow the expected bytes.
    char after = 0;
    const ssize_t count = read_at(descriptor, &after, 1, static_cast<off_t>(expected.size()));
    if (count < 0) return std::nullopt;
    return count == 0;
}

}  // namespace

// A file too large for the memory the process may have cannot be read: the allocation failure is
// a failed read.
std::optional<std::string> read_from_start(int descriptor) {
    try {
        return read_all_from_start(descriptor);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}

std::optional<bool> holds_exactly(int descriptor, std::string_view expected) {
    try {
        return compare_from_start(descriptor, expected);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool write_completely(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t piece = std::min(bytes.size(), transfer_chunk);
        const ssize_t count = retry_on_interrupt([&] { return ::write(descriptor, bytes.data(), piece); });
        if (count <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

}  // namespace vellumtide::posix
