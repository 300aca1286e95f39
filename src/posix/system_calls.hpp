// Thin helpers over the POSIX calls the layer makes: retry on EINTR, complete reads and writes,
// and the identity of an inode.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

namespace vellumtide::posix {

// Repeats a call that failed with EINTR. Not for close(), which must never be repeated.
template <class Call>
auto retry_on_interrupt(Call call) {
    for (;;) {
        auto result = call();
        if (!(result == -1 && errno == EINTR)) return result;
    }
}

// Device and inode: what names one file on this system.
struct InodeId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const InodeId&, const InodeId&) = default;
};

[[nodiscard]] inline InodeId inode_id(const struct stat& status) { return {status.st_dev, status.st_ino}; }

[[nodiscard]] std::optional<struct stat> status_of_descriptor(int descriptor);
// The entry `name` in the directory, not following a link.
[[nodiscard]] std::optional<struct stat> status_of_entry(int directory, const char* name);

// Every byte from the start of the file to its end.
[[nodiscard]] std::optional<std::string> read_from_start(int descriptor);
// Whether the file holds exactly `expected` from its start to its end; nothing when a read fails.
[[nodiscard]] std::optional<bool> holds_exactly(int descriptor, std::string_view expected);
[[nodiscard]] bool write_completely(int descriptor, std::string_view bytes);

}  // namespace vellumtide::posix
