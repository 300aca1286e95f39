// The POSIX layer of the file transaction: every file is reached through the descriptor of its
// guarded directory, the configuration is kept from other writers while it is edited, and the new
// text is published by renameat, checked on both sides of the rename.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "posix/access_rules.hpp"
#include "posix/directory_chain.hpp"
#include "posix/posix_path.hpp"
#include "posix/process_signals.hpp"
#include "posix/reading_opening.hpp"
#include "posix/system_calls.hpp"
#include "posix/unique_descriptor.hpp"
#include "posix/unnamed_file.hpp"
#include "posix/writer_exclusion.hpp"
#include "transaction/platform_file_system.hpp"
#include "transaction/transaction_messages.hpp"

namespace vellumtide {
namespace {

using messages::file_failure;
using posix::DirectoryChain;
using posix::InodeId;
using posix::retry_on_interrupt;
using posix::UniqueDescriptor;

// The layer's three kinds of open things.
struct PosixGuard final : DirectoryGuard {
    explicit PosixGuard(DirectoryChain chain) : chain(std::move(chain)) {}
    DirectoryChain chain;
};

// A regular file open for reading, or the descriptor that only names anything else.
struct PosixReader final : ReadingHandle {
    PosixReader(UniqueDescriptor file, posix::Lease lease) : file(std::move(file)), lease(lease) {}
    UniqueDescriptor file;
    posix::Lease lease;
};

// An unnamed temporary file gets its name only just before the rename.
enum class Naming { named, unnamed };

// The temporary file and what is needed to remove it: its directory, its name and its inode. While
// the name holds it, a terminating signal removes it too.
struct PosixTemporary final : TemporaryFileHandle {
    PosixTemporary(UniqueDescriptor file, UniqueDescriptor directory, std::string name, InodeId id, Naming naming)
        : file(std::move(file)), directory(std::move(directory)), name(std::move(name)), id(id), naming(naming) {
        if (naming == Naming::named) posix::note_temporary_file(this->directory.get(), this->name.c_str(), id);
    }
    ~PosixTemporary() override { posix::withdraw_temporary_file(); }
    UniqueDescriptor file;
    UniqueDescriptor directory;
    std::string name;
    InodeId id;
    Naming naming;
};

// Every handle the transaction hands back was made by this layer.
const PosixGuard& native(const DirectoryGuard& guard) { return static_cast<const PosixGuard&>(guard); }
const PosixReader& native(const ReadingHandle& reader) { return static_cast<const PosixReader&>(reader); }
const PosixTemporary& native(const TemporaryFileHandle& temporary) {
    return static_cast<const PosixTemporary&>(temporary);
}

// Unlinks `name` only while it still names the file this process created.
void remove_if_ours(int directory, const char* name, InodeId id) {
    const std::optional<struct stat> entry = posix::status_of_entry(directory, name);
    if (entry && posix::inode_id(*entry) == id) {
        static_cast<void>(retry_on_interrupt([&] { return ::unlinkat(directory, name, 0); }));
    }
}

// The new name exists only if nothing else took it. Without RENAME_NOREPLACE in the file system, a
// hard link (which never replaces) followed by removing the old name does the same; should the old
// name stay, the new one is taken back, so that the file never keeps a second link.
int rename_without_replacing(int directory, const char* from, const char* to, InodeId id) {
    if (retry_on_interrupt([&] { return ::renameat2(directory, from, directory, to, RENAME_NOREPLACE); }) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (retry_on_interrupt([&] { return ::linkat(directory, from, directory, to, 0); }) != 0) return -1;
    if (retry_on_interrupt([&] { return ::unlinkat(directory, from, 0); }) == 0) return 0;
    const int unlink_error = errno;
    remove_if_ours(directory, to, id);
    errno = unlink_error;
    return -1;
}

// Whether `name` in the directory still is the file with `id`, and not a link to it.
bool holds_file(int directory, const char* name, InodeId id) {
    const std::optional<struct stat> entry = posix::status_of_entry(directory, name);
    return entry && S_ISREG(entry->st_mode) && posix::inode_id(*entry) == id;
}

// An append-only or immutable directory would let the temporary file be made but never removed
// or renamed.
bool accepts_temporary_files(int directory) {
    unsigned int flags = 0;
    if (::ioctl(directory, FS_IOC_GETFLAGS, &flags) != 0) return true;  // a file system without these flags
    return (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) == 0;
}

mode_t creation_mode(AccessRuleSource rules) {
    switch (rules) {
        case AccessRuleSource::configuration_file:
            return 0600;  // private until the rules of the replaced file are copied
        case AccessRuleSource::directory:
            return 0666;  // the umask or the directory's default ACL decides, as for any new file
    }
    std::abort();
}

std::expected<std::unique_ptr<TemporaryFileHandle>, OsErrorClass> own_temporary(UniqueDescriptor file, int directory,
                                                                                const std::string& name, InodeId id,
                                                                                Naming naming) {
    UniqueDescriptor own_directory(retry_on_interrupt([&] { return ::fcntl(directory, F_DUPFD_CLOEXEC, 0); }));
    if (!own_directory.held()) {
        if (naming == Naming::named) remove_if_ours(directory, name.c_str(), id);
        return std::unexpected(OsErrorClass::other);
    }
    try {
        return std::make_unique<PosixTemporary>(std::move(file), std::move(own_directory), name, id, naming);
    } catch (const std::bad_alloc&) {
        // No owner will discard it: the file is removed here before the failure goes on.
        if (naming == Naming::named) remove_if_ours(directory, name.c_str(), id);
        throw;
    }
}

// The name is taken at publication; one already in the directory now moves on to the next
// attempt, as it does for a named file.
std::expected<std::unique_ptr<TemporaryFileHandle>, OsErrorClass> hold_unnamed_temporary(int directory,
                                                                                         const std::string& name,
                                                                                         UniqueDescriptor file) {
    if (posix::status_of_entry(directory, name.c_str())) return std::unexpected(OsErrorClass::already_exists);
    if (errno != ENOENT) return std::unexpected(OsErrorClass::other);
    const std::optional<struct stat> status = posix::status_of_descriptor(file.get());
    if (!status) return std::unexpected(OsErrorClass::other);
    return own_temporary(std::move(file), directory, name, posix::inode_id(*status), Naming::unnamed);
}

std::expected<std::unique_ptr<TemporaryFileHandle>, OsErrorClass> create_named_temporary(int directory,
                                                                                         const std::string& name,
                                                                                         AccessRuleSource rules) {
    const int descriptor = retry_on_interrupt([&] {
        return ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        creation_mode(rules));
    });
    if (descriptor < 0) return std::unexpected(errno == EEXIST ? OsErrorClass::already_exists : OsErrorClass::other);
    UniqueDescriptor file(descriptor);
    const std::optional<struct stat> status = posix::status_of_descriptor(descriptor);
    if (!status) {
        // Created exclusively a moment ago in the guarded directory: the name is ours.
        static_cast<void>(retry_on_interrupt([&] { return ::unlinkat(directory, name.c_str(), 0); }));
        return std::unexpected(OsErrorClass::other);
    }
    return own_temporary(std::move(file), directory, name, posix::inode_id(*status), Naming::named);
}

// Links an unnamed temporary file under its name, unless it has one already; a name taken since its
// creation is someone else's doing.
std::expected<void, OsErrorClass> name_temporary(const PosixTemporary& file) {
    if (file.naming == Naming::named) return {};
    const std::optional<struct stat> status = posix::status_of_descriptor(file.file.get());
    if (!status) return std::unexpected(OsErrorClass::other);
    if (status->st_nlink > 0) return {};
    const posix::TerminationDeferral deferral;
    if (posix::give_name(file.file.get(), file.directory.get(), file.name.c_str()) != 0) {
        return std::unexpected(errno == EEXIST ? OsErrorClass::sharing_violation : OsErrorClass::other);
    }
    posix::note_temporary_file(file.directory.get(), file.name.c_str(), file.id);
    return {};
}

class PosixFileSystem final : public FileSystem {
public:
    Result<ValidatedPath> validate_path(const OsString& path) override { return posix::validate_posix_path(path); }

    Result<std::optional<std::unique_ptr<DirectoryGuard>>> guard_directory(const ValidatedPath& path,
                                                                           DirectoryCreation creation) override {
        Result<std::optional<DirectoryChain>> chain = posix::open_directory_chain(path.directory, creation);
        if (!chain) return forward_error(chain);
        if (!chain->has_value()) return std::optional<std::unique_ptr<DirectoryGuard>>();
        return std::optional<std::unique_ptr<DirectoryGuard>>(std::make_unique<PosixGuard>(std::move(**chain)));
    }

    Result<std::optional<std::unique_ptr<ReadingHandle>>> open_for_reading(const DirectoryGuard* guard,
                                                                           const ValidatedPath& path,
                                                                           WriterExclusion exclusion) override {
        Result<std::optional<posix::OpenedEntry>> opened =
            guard != nullptr ? posix::open_entry_for_reading(native(*guard).chain.innermost(), path.name.c_str())
                             : posix::open_entry_for_reading(AT_FDCWD, path.full.c_str());
        if (!opened) return forward_error(opened);
        if (!opened->has_value()) return std::optional<std::unique_ptr<ReadingHandle>>();
        posix::OpenedEntry& entry = **opened;
        posix::Lease lease = posix::Lease::unavailable;
        if (exclusion == WriterExclusion::take && entry.kind == FileKind::regular) {
            Result<posix::Lease> excluded = posix::exclude_writers(entry.descriptor.get());
            if (!excluded) return forward_error(excluded);
            lease = *excluded;
        }
        return std::optional<std::unique_ptr<ReadingHandle>>(
            std::make_unique<PosixReader>(std::move(entry.descriptor), lease));
    }

    Result<FileIdentity> identify(const ReadingHandle& file) override {
        const std::optional<struct stat> status = posix::status_of_descriptor(native(file).file.get());
        if (!status) return file_failure(messages::identify_file);
        if (!S_ISREG(status->st_mode) || status->st_nlink > 1) return file_failure(messages::redirection);
        // No name left: another editor replaced or removed the file after it was opened.
        if (status->st_nlink == 0) return file_failure(messages::changed_or_in_use);
        FileIdentity identity;
        identity.volume = static_cast<std::uint64_t>(status->st_dev);
        const auto inode = static_cast<std::uint64_t>(status->st_ino);
        std::memcpy(identity.file_id.data(), &inode, sizeof inode);
        return identity;
    }

    std::optional<FileAttributes> read_attributes(const ReadingHandle& file) override {
        const std::optional<struct stat> status = posix::status_of_descriptor(native(file).file.get());
        if (!status) return std::nullopt;
        return FileAttributes{.kind = posix::kind_of(status->st_mode), .read_only = (status->st_mode & S_IWUSR) == 0};
    }

    std::optional<std::string> read_whole(const ReadingHandle& file) override {
        return posix::read_from_start(native(file).file.get());
    }

    std::optional<bool> holds_exactly(const ReadingHandle& file, std::string_view expected) override {
        return posix::holds_exactly(native(file).file.get(), expected);
    }

    Result<void> confirm_writers_excluded(const ReadingHandle& reader) override {
        return posix::confirm_lease(native(reader).file.get(), native(reader).lease);
    }

    std::uint32_t process_id() override { return static_cast<std::uint32_t>(::getpid()); }

    std::expected<std::unique_ptr<TemporaryFileHandle>, OsErrorClass> create_temporary_file(
        const DirectoryGuard& guard, const ValidatedPath&, const OsString& name, AccessRuleSource rules) override {
        const int directory = native(guard).chain.innermost();
        if (!accepts_temporary_files(directory)) return std::unexpected(OsErrorClass::other);
        const posix::TerminationDeferral deferral;
        UniqueDescriptor unnamed = posix::create_unnamed_file(directory, creation_mode(rules));
        if (unnamed.held()) return hold_unnamed_temporary(directory, name, std::move(unnamed));
        return create_named_temporary(directory, name, rules);
    }

    Result<void> check_location(const TemporaryFileHandle& temporary, const DirectoryGuard& guard) override {
        const PosixTemporary& file = native(temporary);
        // Made through the guarded directory's own descriptor, it has no name that could be swapped.
        if (file.naming == Naming::unnamed) return {};
        const std::optional<struct stat> entry =
            posix::status_of_entry(native(guard).chain.innermost(), file.name.c_str());
        if (!entry || posix::inode_id(*entry) != file.id) return file_failure(messages::redirection);
        return {};
    }

    Result<void> copy_access_rules(const ReadingHandle& source, const TemporaryFileHandle& temporary) override {
        return posix::copy_access_rules(native(source).file.get(), native(temporary).file.get());
    }

    bool write_and_flush(const TemporaryFileHandle& temporary, std::span<const std::string_view> pieces) override {
        const int descriptor = native(temporary).file.get();
        for (const std::string_view piece : pieces) {
            if (!posix::write_completely(descriptor, piece)) return false;
        }
        return retry_on_interrupt([&] { return ::fsync(descriptor); }) == 0;
    }

    Result<void> recheck_guard(const DirectoryGuard& guard) override {
        return posix::recheck_directory_chain(native(guard).chain);
    }

    // The rename goes by name, so the name must hold our temporary file right before it, and the
    // configuration's name must hold it right after; anything else is someone else's doing.
    std::expected<void, OsErrorClass> rename_temporary(const TemporaryFileHandle& temporary,
                                                       const DirectoryGuard& guard, const ValidatedPath& target,
                                                       Replacement replacement) override {
        const PosixTemporary& file = native(temporary);
        const int directory = native(guard).chain.innermost();
        const char* name = target.name.c_str();
        const std::expected<void, OsErrorClass> named = name_temporary(file);
        if (!named) return named;
        if (!holds_file(directory, file.name.c_str(), file.id)) return std::unexpected(OsErrorClass::sharing_violation);
        int renamed = -1;
        switch (replacement) {
            case Replacement::replace_while_read:  // a POSIX rename never minds open readers
            case Replacement::replace:
                renamed = retry_on_interrupt([&] { return ::renameat(directory, file.name.c_str(), directory, name); });
                break;
            case Replacement::no_replace:
                renamed = rename_without_replacing(directory, file.name.c_str(), name, file.id);
                break;
        }
        if (renamed != 0) return std::unexpected(errno == EEXIST ? OsErrorClass::already_exists : OsErrorClass::other);
        posix::withdraw_temporary_file();
        if (!holds_file(directory, name, file.id)) return std::unexpected(OsErrorClass::sharing_violation);
        // The rename has happened; a failure to flush the directory cannot undo it.
        static_cast<void>(retry_on_interrupt([&] { return ::fsync(directory); }));
        return {};
    }

    void discard(TemporaryFileHandle& temporary) override {
        const PosixTemporary& file = native(temporary);
        // Withdrawn only once removed: a terminating signal in between removes it (or finds it gone).
        remove_if_ours(file.directory.get(), file.name.c_str(), file.id);
        posix::withdraw_temporary_file();
    }
};

}  // namespace

// The process's signals are prepared once, before the layer is first used.
FileSystem& platform_file_system() {
    static PosixFileSystem& file_system = []() -> PosixFileSystem& {
        posix::prepare_process_signals();
        static PosixFileSystem layer;
        return layer;
    }();
    return file_system;
}

}  // namespace vellumtide
