// The task-level file-system operations the edit transaction is written against. One real layer
// per platform (src/posix, src/windows) is chosen at build time; tests use a scripted fake.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "edit/edit_error.hpp"
#include "edit/os_string.hpp"

namespace vellumtide {

// How a failed operating-system call is classified; the code itself is dropped. `not_supported`
// is the rename's answer when the platform lacks the kind of rename asked for.
enum class OsErrorClass { not_found, already_exists, sharing_violation, not_supported, other };

// A path in the layer's validated form, split into its parent directory and last name.
struct ValidatedPath {
    OsString full;
    OsString directory;
    OsString name;
};

enum class DirectoryCreation { no, yes };

// Whether an opening for reading keeps other writers and other editors away from the file until
// the handle is closed (the first opening of the configuration), or only reads (its re-check and
// the value file). A layer whose every reading opening excludes writers may treat both alike.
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

// How the publishing rename treats a file that holds the target name.
enum class Replacement {
    replace_while_read,  // replace it while the transaction still holds it open for reading
    replace,             // replace it; the transaction has closed its own readers first
    no_replace,          // never replace: a file at the name gives already_exists
};

// The open things of a layer. Each layer derives its own kind of each, makes them, and releases
// what they hold in their destructors; the transaction only owns them and hands them back, so a
// handle of one kind can never be given where another is wanted.

// Every directory from the root down to the configuration directory, held open.
class DirectoryGuard {
public:
    virtual ~DirectoryGuard() = default;
    DirectoryGuard(const DirectoryGuard&) = delete;
    DirectoryGuard& operator=(const DirectoryGuard&) = delete;

protected:
    DirectoryGuard() = default;
};

// A file opened for reading, without following a link.
class ReadingHandle {
public:
    virtual ~ReadingHandle() = default;
    ReadingHandle(const ReadingHandle&) = delete;
    ReadingHandle& operator=(const ReadingHandle&) = delete;

protected:
    ReadingHandle() = default;
};

// The temporary file, open for writing. Its destructor only closes it: removing an unpublished
// one is `FileSystem::discard`, which the transaction's owner of the file calls.
class TemporaryFileHandle {
public:
    virtual ~TemporaryFileHandle() = default;
    TemporaryFileHandle(const TemporaryFileHandle&) = delete;
    TemporaryFileHandle& operator=(const TemporaryFileHandle&) = delete;

protected:
    TemporaryFileHandle() = default;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Refuses anything but a plain path on a local drive, with the redirection message.
    [[nodiscard]] virtual Result<ValidatedPath> validate_path(const OsString& path) = 0;

    // Opens every directory from the root down to `path.directory` and keeps them open. Without
    // creation a missing directory gives no guard; with creation missing ones are made.
    [[nodiscard]] virtual Result<std::optional<std::unique_ptr<DirectoryGuard>>> guard_directory(
        const ValidatedPath& path, DirectoryCreation creation) = 0;

    // Opens a file for reading without following a link and without admitting writers. With a
    // guard the file is opened in the guarded directory. No handle: the file does not exist.
    [[nodiscard]] virtual Result<std::optional<std::unique_ptr<ReadingHandle>>> open_for_reading(
        const DirectoryGuard* guard, const ValidatedPath& path, WriterExclusion exclusion) = 0;

    // Identity of the configuration file; refuses anything but a regular file with one link.
    [[nodiscard]] virtual Result<FileIdentity> identify(const ReadingHandle& file) = 0;

    [[nodiscard]] virtual std::optional<FileAttributes> read_attributes(const ReadingHandle& file) = 0;
    [[nodiscard]] virtual std::optional<std::string> read_whole(const ReadingHandle& file) = 0;

    // Whether the file holds exactly `expected` from its start to its end; nothing when it cannot
    // be read. A layer may compare piece by piece instead of reading a second copy whole.
    [[nodiscard]] virtual std::optional<bool> holds_exactly(const ReadingHandle& file, std::string_view expected) {
        const std::optional<std::string> bytes = read_whole(file);
        if (!bytes) return std::nullopt;
        return *bytes == expected;
    }

    // Confirms that the writer exclusion taken with `reader` still holds: nobody has opened the
    // file for writing since. Refuses with "configuration changed or is in use".
    [[nodiscard]] virtual Result<void> confirm_writers_excluded(const ReadingHandle& reader) = 0;

    [[nodiscard]] virtual std::uint32_t process_id() = 0;

    // Creates `name` new in the guarded directory; already_exists means the name is taken.
    [[nodiscard]] virtual std::expected<std::unique_ptr<TemporaryFileHandle>, OsErrorClass> create_temporary_file(
        const DirectoryGuard& guard, const ValidatedPath& target, const OsString& name, AccessRuleSource rules) = 0;

    // Confirms the open temporary file lies in the guarded directory.
    [[nodiscard]] virtual Result<void> check_location(const TemporaryFileHandle& temporary,
                                                      const DirectoryGuard& guard) = 0;

    // Gives the temporary file the access rules of the configuration file it will replace.
    [[nodiscard]] virtual Result<void> copy_access_rules(const ReadingHandle& source,
                                                         const TemporaryFileHandle& temporary) = 0;

    // Writes the pieces one after another from the start of the file, then makes them durable.
    [[nodiscard]] virtual bool write_and_flush(const TemporaryFileHandle& temporary,
                                               std::span<const std::string_view> pieces) = 0;

    // Confirms that no directory of the guard was redirected since it was opened.
    [[nodiscard]] virtual Result<void> recheck_guard(const DirectoryGuard& guard) = 0;

    // Renames the temporary file to the target's name in the guarded directory. not_supported:
    // the platform cannot make this kind of replacing rename (the transaction then falls back).
    [[nodiscard]] virtual std::expected<void, OsErrorClass> rename_temporary(const TemporaryFileHandle& temporary,
                                                                             const DirectoryGuard& guard,
                                                                             const ValidatedPath& target,
                                                                             Replacement replacement) = 0;

    // Removes an unpublished temporary file (only while its name still holds this file); the
    // handle is closed when it is destroyed afterwards.
    virtual void discard(TemporaryFileHandle& temporary) = 0;
};

}  // namespace vellumtide
