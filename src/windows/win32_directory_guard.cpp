// Opening, creating and testing the directories of the configuration path.
#include "windows/win32_directory_guard.hpp"

#include <vector>

#include "transaction/transaction_messages.hpp"
#include "windows/win32_error_class.hpp"
#include "windows/win32_file_queries.hpp"
#include "windows/win32_string.hpp"

namespace vellumtide {
namespace {

// "\\?\X:\" is the root; every backslash after it ends one more directory.
constexpr std::size_t root_length = 7;

// The directory and its ancestors, root first.
std::vector<WindowsString> chain_of(const WindowsString& directory) {
    std::vector<WindowsString> chain{directory.substr(0, root_length)};
    for (std::size_t at = directory.find(u'\\', root_length); at != WindowsString::npos;
         at = directory.find(u'\\', at + 1)) {
        chain.push_back(directory.substr(0, at));
    }
    if (directory.size() > root_length) chain.push_back(directory);
    return chain;
}

// Listing access only; read and write sharing but no delete sharing; the directory itself, not
// what a reparse point would lead to.
Win32Handle open_directory(const WindowsString& path) {
    return Win32Handle(CreateFileW(as_wide(path), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool is_plain_directory(const HandleAttributes& attributes) {
    return (attributes.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes.attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Creates a missing directory (one made meanwhile by another process is fine) and opens it.
Result<Win32Handle> create_and_open(const WindowsString& path) {
    if (!CreateDirectoryW(as_wide(path), nullptr) && classify_error(GetLastError()) != OsErrorClass::already_exists) {
        return messages::file_failure(messages::create_directory);
    }
    Win32Handle handle = open_directory(path);
    if (!handle) return messages::file_failure(messages::open_directory);
    return handle;
}

}  // namespace

Result<std::optional<std::unique_ptr<DirectoryGuard>>> guard_directory_chain(const WindowsString& directory,
                                                                             DirectoryCreation creation) {
    std::vector<Win32Handle> held;
    for (const WindowsString& path : chain_of(directory)) {
        Win32Handle handle = open_directory(path);
        if (!handle) {
            const OsErrorClass error = classify_error(GetLastError());
            if (error != OsErrorClass::not_found) return messages::file_failure(messages::open_directory);
            if (creation == DirectoryCreation::no) return std::optional<std::unique_ptr<DirectoryGuard>>();
            Result<Win32Handle> created = create_and_open(path);
            if (!created) return forward_error(created);
            handle = std::move(*created);
        }
        const std::optional<HandleAttributes> attributes = query_attributes(handle.get());
        if (!attributes) return messages::file_failure(messages::inspect_directory);
        if (!is_plain_directory(*attributes)) return messages::file_failure(messages::redirection);
        held.push_back(std::move(handle));
    }
    return std::optional<std::unique_ptr<DirectoryGuard>>(std::make_unique<Win32DirectoryGuard>(std::move(held)));
}

Result<void> recheck_directory_chain(const Win32DirectoryGuard& guard) {
    for (const Win32Handle& handle : guard.chain()) {
        const std::optional<HandleAttributes> attributes = query_attributes(handle.get());
        if (!attributes || (attributes->attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return messages::file_failure(messages::redirection);
        }
    }
    return {};
}

}  // namespace vellumtide
