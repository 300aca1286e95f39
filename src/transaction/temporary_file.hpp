// The temporary file beside the configuration file: created under a fresh name, removed by its
// owner unless it was published.
#pragma once

#include <cstdint>
#include <memory>

#include "edit/edit_error.hpp"
#include "transaction/file_system.hpp"

namespace vellumtide {

// The name ".vellumtide-config-{process id}-{attempt}.tmp", both numbers in decimal.
[[nodiscard]] OsString temporary_file_name(std::uint32_t process_id, std::uint32_t attempt);

class TemporaryFile {
public:
    // Creates the file in the guarded directory, taking the next attempt number of the process-wide
    // counter for every name that is already taken.
    [[nodiscard]] static Result<TemporaryFile> create(FileSystem& file_system, const DirectoryGuard& guard,
                                                      const ValidatedPath& target, AccessRuleSource rules);

    TemporaryFile(TemporaryFile&& other) noexcept = default;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // Discards the file unless it was kept, then closes it.
    ~TemporaryFile();

    [[nodiscard]] const TemporaryFileHandle& handle() const { return *handle_; }

    // After publication: the file now is the configuration file and is only closed.
    void keep() { keep_ = Keep::yes; }

private:
    enum class Keep { no, yes };

    TemporaryFile(FileSystem& file_system, std::unique_ptr<TemporaryFileHandle> handle)
        : file_system_(&file_system), handle_(std::move(handle)) {}

    FileSystem* file_system_;
    std::unique_ptr<TemporaryFileHandle> handle_;
    Keep keep_ = Keep::no;
};

}  // namespace vellumtide
