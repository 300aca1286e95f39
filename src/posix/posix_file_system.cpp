// The POSIX layer of the file transaction: every file is reached through the descriptor of its
// guarded directory, the configuration is locked against concurrent editors, and the new text is
// published by renameat.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <variant>

#include "posix/access_rules.hpp"
#include "posix/directory_chain.hpp"
#include "posix/posix_path.hpp"
#include "posix/system_calls.hpp"
#include "posix/unique_descriptor.hpp"
#include "transaction/platform_file_system.hpp"

namespace vellumtide {
namespace {

using posix::DirectoryChain;
using posix::InodeId;
using posix::retry_on_interrupt;
using posix::UniqueDescriptor;

constexpr Message redirection = "configuration path uses an unsupported Windows destination or redirection";

std::unexpected<EditError> fail(Message message) {
    return std::unexpected(EditError::plain(message, ErrorInput::configuration));
}

// A temporary file and what is needed to remove it: its directory, its name and its inode.
struct TemporaryRecord {
    UniqueDescriptor file;
    UniqueDescriptor directory;
    std::string name;
    InodeId id;
};

// Unlinks `name` only while it still names the file this process created.
void remove_if_ours(int directory, const char* name, InodeId id) {
    const std::optional<struct stat> entry = posix::status_of_entry(directory, name);
    if (entry && posix::inode_id(*entry) == id) retry_on_interrupt([&] { return ::unlinkat(directory, name, 0); });
}

// The new name exists only if nothing else took it. Without RENAME_NOREPLACE in the file system, a
// hard link (which never replaces) followed by removing the old name does the same.
int rename_without_replacing(int directory, const char* from, const char* to) {
    if (retry_on_interrupt([&] { return ::renameat2(directory, from, directory, to, RENAME_NOREPLACE); }) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (retry_on_interrupt([&] { return ::linkat(directory, from, directory, to, 0); }) != 0) return -1;
    retry_on_interrupt([&] { return ::unlinkat(directory, from, 0); });
    return 0;
}

class PosixFileSystem final : public FileSystem {
public:
    Result<ValidatedPath> validate_path(const OsString& path) override { return posix::validate_posix_path(path); }

    Result<std::optional<UniqueHandle>> guard_directory(const ValidatedPath& path, DirectoryCreation creation) override {
        Result<std::optional<DirectoryChain>> chain = posix::open_directory_chain(path.directory, creation);
        if (!chain) return forward_error(chain);
        if (!chain->has_value()) return std::optional<UniqueHandle>();
        const int key = (*chain)->innermost();
        return std::optional<UniqueHandle>(adopt(key, std::move(**chain)));
    }

    Result<std::optional<UniqueHandle>> open_for_reading(const UniqueHandle* guard, const ValidatedPath& path,
                                                         WriterExclusion exclusion) override {
        // Non-blocking, so that a FIFO in the file's place cannot hold the program.
        constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        const int descriptor = retry_on_interrupt([&] {
            return guard != nullptr ? ::openat(record<DirectoryChain>(*guard).innermost(), path.name.c_str(), flags)
                                    : ::open(path.full.c_str(), flags);
        });
        if (descriptor < 0) {
            switch (errno) {
                case ENOENT:
                case ENOTDIR:
                    return std::optional<UniqueHandle>();
                case ELOOP:
                    return fail(redirection);
                default:
                    return fail("could not open configuration file");
            }
        }
        UniqueDescriptor file(descriptor);
        switch (exclusion) {
            case WriterExclusion::take:
                if (retry_on_interrupt([&] { return ::flock(descriptor, LOCK_EX | LOCK_NB); }) != 0) {
                    if (errno == EWOULDBLOCK) return fail("configuration changed or is in use");
                    return fail("could not open configuration file");
                }
                break;
            case WriterExclusion::none:
                break;
        }
        return std::optional<UniqueHandle>(adopt(descriptor, std::move(file)));
    }

    Result<FileIdentity> identify(const UniqueHandle& file) override {
        const std::optional<struct stat> status = posix::status_of_descriptor(descriptor_of(file));
        if (!status) return fail("could not identify configuration file");
        if (!S_ISREG(status->st_mode) || status->st_nlink > 1) return fail(redirection);
        // No name left: another editor replaced or removed the file after it was opened.
        if (status->st_nlink == 0) return fail("configuration changed or is in use");
        FileIdentity identity;
        identity.volume = static_cast<std::uint64_t>(status->st_dev);
        const auto inode = static_cast<std::uint64_t>(status->st_ino);
        std::memcpy(identity.file_id.data(), &inode, sizeof inode);
        return identity;
    }

    std::optional<FileAttributes> read_attributes(const UniqueHandle& file) override {
        const std::optional<struct stat> status = posix::status_of_descriptor(descriptor_of(file));
        if (!status) return std::nullopt;
        return FileAttributes{.kind = kind_of(status->st_mode), .read_only = (status->st_mode & S_IWUSR) == 0};
    }

    std::optional<std::string> read_whole(const UniqueHandle& file) override {
        return posix::read_from_start(descriptor_of(file));
    }

    std::optional<bool> holds_exactly(const UniqueHandle& file, std::string_view expected) override {
        return posix::holds_exactly(descriptor_of(file), expected);
    }

    std::uint32_t process_id() override { return static_cast<std::uint32_t>(::getpid()); }

    std::expected<UniqueHandle, OsErrorClass> create_temporary_file(const UniqueHandle& guard, const ValidatedPath&,
                                                                    const OsString& name,
                                                                    AccessRuleSource rules) override {
        const int directory = record<DirectoryChain>(guard).innermost();
        const int descriptor = retry_on_interrupt([&] {
            return ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            creation_mode(rules));
        });
        if (descriptor < 0) return std::unexpected(errno == EEXIST ? OsErrorClass::already_exists : OsErrorClass::other);
        UniqueDescriptor file(descriptor);
        const std::optional<struct stat> status = posix::status_of_descriptor(descriptor);
        if (!status) {
            // Created exclusively a moment ago in the guarded directory: the name is ours.
            retry_on_interrupt([&] { return ::unlinkat(directory, name.c_str(), 0); });
            return std::unexpected(OsErrorClass::other);
        }
        const InodeId id = posix::inode_id(*status);
        UniqueDescriptor own_directory(retry_on_interrupt([&] { return ::fcntl(directory, F_DUPFD_CLOEXEC, 0); }));
        if (!own_directory.held()) {
            remove_if_ours(directory, name.c_str(), id);
            return std::unexpected(OsErrorClass::other);
        }
        return adopt(descriptor, TemporaryRecord{std::move(file), std::move(own_directory), name, id});
    }

    Result<void> check_location(const UniqueHandle& temporary, const UniqueHandle& guard) override {
        const TemporaryRecord& file = record<TemporaryRecord>(temporary);
        const std::optional<struct stat> entry =
            posix::status_of_entry(record<DirectoryChain>(guard).innermost(), file.name.c_str());
        if (!entry || posix::inode_id(*entry) != file.id) return fail(redirection);
        return {};
    }

    Result<void> copy_access_rules(const UniqueHandle& source, const UniqueHandle& temporary) override {
        return posix::copy_access_rules(descriptor_of(source), record<TemporaryRecord>(temporary).file.get());
    }

    bool write_and_flush(const UniqueHandle& temporary, std::string_view bytes) override {
        const int descriptor = record<TemporaryRecord>(temporary).file.get();
        return posix::write_completely(descriptor, bytes) &&
               retry_on_interrupt([&] { return ::fsync(descriptor); }) == 0;
    }

    Result<void> recheck_guard(const UniqueHandle& guard) override {
        return posix::recheck_directory_chain(record<DirectoryChain>(guard));
    }

    std::expected<void, OsErrorClass> publish(const Publication& publication) override {
        const TemporaryRecord& file = record<TemporaryRecord>(publication.temporary);
        const int directory = record<DirectoryChain>(publication.guard).innermost();
        const char* target = publication.target.name.c_str();
        int renamed = -1;
        switch (publication.replacement) {
            case Replacement::replace_existing:
                renamed = retry_on_interrupt(
                    [&] { return ::renameat(directory, file.name.c_str(), directory, target); });
                break;
            case Replacement::no_replace:
                renamed = rename_without_replacing(directory, file.name.c_str(), target);
                break;
        }
        if (renamed != 0) return std::unexpected(errno == EEXIST ? OsErrorClass::already_exists : OsErrorClass::other);
        // The rename has happened; a failure to flush the directory cannot undo it.
        retry_on_interrupt([&] { return ::fsync(directory); });
        return {};
    }

    void discard(NativeHandle temporary) override {
        const auto found = open_.find(temporary.value);
        if (found == open_.end()) std::abort();
        const TemporaryRecord* file = std::get_if<TemporaryRecord>(&found->second);
        if (file == nullptr) std::abort();
        remove_if_ours(file->directory.get(), file->name.c_str(), file->id);
        open_.erase(found);
    }

    void close(NativeHandle handle) override {
        if (open_.erase(handle.value) != 1) std::abort();
    }

private:
    using Record = std::variant<UniqueDescriptor, DirectoryChain, TemporaryRecord>;

    static mode_t creation_mode(AccessRuleSource rules) {
        switch (rules) {
            case AccessRuleSource::configuration_file:
                return 0600;  // private until the rules of the replaced file are copied
            case AccessRuleSource::directory:
                return 0666;  // the umask or the directory's default ACL decides, as for any new file
        }
        std::abort();
    }

    static FileKind kind_of(mode_t mode) {
        if (S_ISREG(mode)) return FileKind::regular;
        if (S_ISDIR(mode)) return FileKind::directory;
        if (S_ISLNK(mode)) return FileKind::link;
        return FileKind::other;
    }

    // Every handle is a descriptor: the file's own, or for a guard that of its innermost directory.
    UniqueHandle adopt(int descriptor, Record record) {
        open_.emplace(descriptor, std::move(record));
        return UniqueHandle(*this, NativeHandle{descriptor});
    }

    template <class Kind>
    Kind& record(const UniqueHandle& handle) {
        const auto found = open_.find(handle.get().value);
        if (found == open_.end()) std::abort();
        Kind* kind = std::get_if<Kind>(&found->second);
        if (kind == nullptr) std::abort();
        return *kind;
    }

    int descriptor_of(const UniqueHandle& file) {
        const auto found = open_.find(file.get().value);
        if (found == open_.end()) std::abort();
        if (const auto* reader = std::get_if<UniqueDescriptor>(&found->second)) return reader->get();
        if (const auto* temporary = std::get_if<TemporaryRecord>(&found->second)) return temporary->file.get();
        std::abort();
    }

    std::map<std::intptr_t, Record> open_;
};

}  // namespace

FileSystem& platform_file_system() {
    static PosixFileSystem file_system;
    return file_system;
}

}  // namespace vellumtide
