// The task-level file-system operations the edit transaction is written against. One real layer
// per platform (src/posix, src/windows) is chosen at build time; tests use a scripted fake.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "edit/edit_error.hpp"
#include "edit/os_string.hpp"
#include "transaction/unique_handle.hpp"

namespace vellumtide {

// How a failed operating-system call is classified; the code itself is dropped.
enum class OsErrorClass { not_found, already_exists, sharing_violation, other };

// A path in the layer's validated form, split into its parent directory and last name.
struct ValidatedPath {
    OsString full;
    OsString directory;
    OsString name;
};

enum class DirectoryCreation { no, yes };

// Whether an opening for reading also takes the layer's writer exclusion (the POSIX lock); the
// first opening of the configuration takes it, the re-check and the value file do not.
enum class WriterExclusion { take, none };

enum class FileKind { regular, directory, link, other };

struct FileAttributes {
    FileKind kind = FileKind::regular;
    bool read_only = false;
};

// Changes when the file at the path is replaced by another file.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::array<std::uint8_t, 16> file_id{};
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Where the temporary file's access rules come from: copied later from the configuration file it
// replaces (so it starts private to its owner), or, for a new file, what its directory gives.
enum class AccessRuleSource { configuration_file, directory };

enum class Replacement { replace_existing, no_replace };

// Everything the rename needs. A fallback rename may close the two reading handles first.
struct Publication {
    const UniqueHandle& temporary;
    const UniqueHandle& guard;
    const ValidatedPath& target;
    Replacement replacement;
    UniqueHandle& first_reader;
    UniqueHandle& second_reader;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Refuses anything but a plain path on a local drive, with the redirection message.
    virtual Result<ValidatedPath> validate_path(const OsString& path) = 0;

    // Opens every directory from the root down to `path.directory` and keeps them open. Without
    // creation a missing directory gives no guard; with creation missing ones are made.
    virtual Result<std::optional<UniqueHandle>> guard_directory(const ValidatedPath& path,
                                                                DirectoryCreation creation) = 0;

    // Opens a file for reading without following a link and without admitting writers. With a
    // guard the file is opened in the guarded directory. No handle: the file does not exist.
    virtual Result<std::optional<UniqueHandle>> open_for_reading(const UniqueHandle* guard, const ValidatedPath& path,
                                                                 WriterExclusion exclusion) = 0;

    // Identity of the configuration file; refuses anything but a regular file with one link.
    virtual Result<FileIdentity> identify(const UniqueHandle& file) = 0;

    virtual std::optional<FileAttributes> read_attributes(const UniqueHandle& file) = 0;
    virtual std::optional<std::string> read_whole(const UniqueHandle& file) = 0;

    // Whether the file holds exactly `expected` from its start to its end; nothing when it cannot
    // be read. A layer may compare piece by piece instead of reading a second copy whole.
    virtual std::optional<bool> holds_exactly(const UniqueHandle& file, std::string_view expected) {
        const std::optional<std::string> bytes = read_whole(file);
        if (!bytes) return std::nullopt;
        return *bytes == expected;
    }

    virtual std::uint32_t process_id() = 0;

    // Creates `name` new in the guarded directory; already_exists means the name is taken.
    virtual std::expected<UniqueHandle, OsErrorClass> create_temporary_file(const UniqueHandle& guard,
                                                                            const ValidatedPath& target,
                                                                            const OsString& name,
                                                                            AccessRuleSource rules) = 0;

    // Confirms the open temporary file lies in the guarded directory.
    virtual Result<void> check_location(const UniqueHandle& temporary, const UniqueHandle& guard) = 0;

    // Gives the temporary file the access rules of the configuration file it will replace.
    virtual Result<void> copy_access_rules(const UniqueHandle& source, const UniqueHandle& temporary) = 0;

    virtual bool write_and_flush(const UniqueHandle& temporary, std::string_view bytes) = 0;

    // Confirms that no directory of the guard was redirected since it was opened.
    virtual Result<void> recheck_guard(const UniqueHandle& guard) = 0;

    // Renames the temporary file to the target, replacing it or only where nothing exists.
    virtual std::expected<void, OsErrorClass> publish(const Publication& publication) = 0;

    // Removes an unpublished temporary file and closes its handle.
    virtual void discard(NativeHandle temporary) = 0;

    virtual void close(NativeHandle handle) = 0;
};

inline void UniqueHandle::reset() {
    if (owner_ != nullptr) std::exchange(owner_, nullptr)->close(handle_);
}

}  // namespace vellumtide
