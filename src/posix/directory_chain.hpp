// The directory guard of the POSIX layer: every directory from "/" down to the configuration
// directory, held open so that later calls work relative to the directory that was checked.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "edit/edit_error.hpp"
#include "posix/system_calls.hpp"
#include "posix/unique_descriptor.hpp"
#include "transaction/file_system.hpp"

namespace vellumtide::posix {

struct GuardedDirectory {
    UniqueDescriptor descriptor;
    std::string name;  // its name in the previous directory; empty for "/"
    InodeId id;
};

// Root first; never empty.
struct DirectoryChain {
    std::vector<GuardedDirectory> directories;

    [[nodiscard]] int innermost() const { return directories.back().descriptor.get(); }
};

// Opens every directory of the validated `directory` path without following links. A missing
// directory gives no chain, or with creation is made and opened. Links, non-directories and
// network file systems are refused.
[[nodiscard]] Result<std::optional<DirectoryChain>> open_directory_chain(std::string_view directory,
                                                                         DirectoryCreation creation);

// Confirms that every directory is still the entry under its name in its parent.
[[nodiscard]] Result<void> recheck_directory_chain(const DirectoryChain& chain);

}  // namespace vellumtide::posix
