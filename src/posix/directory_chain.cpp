// Opening, creating and re-checking the guarded directory chain.
#include "posix/directory_chain.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>

#include "posix/posix_path.hpp"
#include "transaction/transaction_messages.hpp"

namespace vellumtide::posix {
namespace {

using messages::file_failure;

// File systems whose files other machines change behind our back, refused as network drives are.
bool is_network_file_system(const struct statfs& status) {
    constexpr std::array<unsigned long, 9> network_types{
        NFS_SUPER_MAGIC, SMB_SUPER_MAGIC, 0xFF534D42 /* CIFS */, 0xFE534D42 /* SMB2 */, CODA_SUPER_MAGIC,
        AFS_SUPER_MAGIC, 0x5346414F /* OpenAFS */, NCP_SUPER_MAGIC, 0x00C36400 /* Ceph */};
    const auto type = static_cast<unsigned long>(status.f_type);
    return std::find(network_types.begin(), network_types.end(), type) != network_types.end();
}

enum class OpenOutcome { opened, missing };

// Walking through a directory needs only search permission (an O_PATH descriptor); the innermost
// one, which the edit writes into, flushes and asks for its flags, is opened for reading.
enum class DirectoryUse { walk_through, write_into };

int open_flags(DirectoryUse use) {
    switch (use) {
        case DirectoryUse::walk_through:
            return O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        case DirectoryUse::write_into:
            return O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    }
    return O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
}

struct Opening {
    OpenOutcome outcome = OpenOutcome::missing;
    UniqueDescriptor descriptor;
};

Result<Opening> open_directory(int parent, const char* name, DirectoryUse use) {
    const int descriptor = retry_on_interrupt([&] { return ::openat(parent, name, open_flags(use)); });
    if (descriptor >= 0) return Opening{OpenOutcome::opened, UniqueDescriptor(descriptor)};
    switch (errno) {
        case ENOENT:
            return Opening{};
        case ELOOP:    // a symbolic link
        case ENOTDIR:  // a file that is not a directory
            return file_failure(messages::redirection);
        default:
            return file_failure(messages::open_directory);
    }
}

// A new directory's name is an entry of its parent: flushing the parent makes the new directory,
// and so the file published into it, survive a power loss. The parent may be held for walking
// only, so it is opened for reading here. As with the flush after publication, a failure here
// cannot be undone and is not reported.
void flush_new_entry(int parent) {
    const int readable = retry_on_interrupt([&] { return ::openat(parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (readable < 0) return;
    const UniqueDescriptor directory(readable);
    static_cast<void>(retry_on_interrupt([&] { return ::fsync(directory.get()); }));
}

// Makes a missing directory (one made meanwhile by someone else is fine) and opens it.
Result<UniqueDescriptor> create_directory(int parent, const char* name, DirectoryUse use) {
    if (retry_on_interrupt([&] { return ::mkdirat(parent, name, 0777); }) == 0) {
        flush_new_entry(parent);
    } else if (errno != EEXIST) {
        return file_failure(messages::create_directory);
    }
    Result<Opening> opened = open_directory(parent, name, use);
    if (!opened) return forward_error(opened);
    if (opened->outcome == OpenOutcome::missing) return file_failure(messages::open_directory);
    return std::move(opened->descriptor);
}

Result<GuardedDirectory> inspect_directory(UniqueDescriptor descriptor, std::string_view name) {
    const std::optional<struct stat> status = status_of_descriptor(descriptor.get());
    struct statfs file_system {};
    if (!status || retry_on_interrupt([&] { return ::fstatfs(descriptor.get(), &file_system); }) != 0) {
        return file_failure(messages::inspect_directory);
    }
    if (!S_ISDIR(status->st_mode) || is_network_file_system(file_system)) return file_failure(messages::redirection);
    return GuardedDirectory{std::move(descriptor), std::string(name), inode_id(*status)};
}

}  // namespace

Result<std::optional<DirectoryChain>> open_directory_chain(std::string_view directory, DirectoryCreation creation) {
    DirectoryChain chain;
    const std::vector<std::string_view> names = path_names(directory);
    const auto use_of = [&](std::size_t depth) {
        return depth == names.size() ? DirectoryUse::write_into : DirectoryUse::walk_through;
    };
    const int root = retry_on_interrupt([&] { return ::open("/", open_flags(use_of(0))); });
    if (root < 0) return file_failure(messages::open_directory);
    Result<GuardedDirectory> guarded_root = inspect_directory(UniqueDescriptor(root), "");
    if (!guarded_root) return forward_error(guarded_root);
    chain.directories.push_back(std::move(*guarded_root));

    for (std::size_t index = 0; index < names.size(); ++index) {
        const std::string_view name = names[index];
        const std::string name_text(name);
        const DirectoryUse use = use_of(index + 1);
        Result<Opening> opened = open_directory(chain.innermost(), name_text.c_str(), use);
        if (!opened) return forward_error(opened);
        UniqueDescriptor descriptor = std::move(opened->descriptor);
        if (opened->outcome == OpenOutcome::missing) {
            switch (creation) {
                case DirectoryCreation::no:
                    return std::optional<DirectoryChain>();
                case DirectoryCreation::yes: {
                    Result<UniqueDescriptor> created = create_directory(chain.innermost(), name_text.c_str(), use);
                    if (!created) return forward_error(created);
                    descriptor = std::move(*created);
                    break;
                }
            }
        }
        Result<GuardedDirectory> guarded = inspect_directory(std::move(descriptor), name);
        if (!guarded) return forward_error(guarded);
        chain.directories.push_back(std::move(*guarded));
    }
    return std::optional<DirectoryChain>(std::move(chain));
}

Result<void> recheck_directory_chain(const DirectoryChain& chain) {
    for (std::size_t index = 1; index < chain.directories.size(); ++index) {
        const GuardedDirectory& directory = chain.directories[index];
        const std::optional<struct stat> entry =
            status_of_entry(chain.directories[index - 1].descriptor.get(), directory.name.c_str());
        if (!entry || !S_ISDIR(entry->st_mode) || inode_id(*entry) != directory.id) {
            return file_failure(messages::redirection);
        }
    }
    return {};
}

}  // namespace vellumtide::posix
