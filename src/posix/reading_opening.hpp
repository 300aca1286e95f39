// Opening a file for reading without side effects: the entry is looked at first, and only a
// regular file is opened for reading.
#pragma once

#include <optional>

#include "edit/edit_error.hpp"
#include "posix/unique_descriptor.hpp"
#include "transaction/file_system.hpp"

namespace vellumtide::posix {

struct OpenedEntry {
    UniqueDescriptor descriptor;  // open for reading when `kind` is regular, else only a place (O_PATH)
    FileKind kind = FileKind::other;
};

// Opens `name` in `directory` (or the path `name` with AT_FDCWD) without following a link. A FIFO,
// device, socket, directory or link is never opened for reading; its descriptor only names it.
// A regular file is opened without blocking and without becoming a controlling terminal, and must
// be the file that was looked at. No entry: nothing at the path.
[[nodiscard]] Result<std::optional<OpenedEntry>> open_entry_for_reading(int directory, const char* name);

[[nodiscard]] FileKind kind_of(mode_t mode);

}  // namespace vellumtide::posix
