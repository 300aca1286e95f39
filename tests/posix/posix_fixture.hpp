// Real-file-system tests of the POSIX layer: a fresh directory under /tmp per test, helpers to run
// edits through the real layer, and a forwarding layer that lets a test act between two steps.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transaction/edit_request.hpp"
#include "transaction/file_system.hpp"

namespace vellumtide::testing {

// The real layer, with a hook that runs before every operation, named as in FileSystem.
class HookedFileSystem final : public FileSystem {
public:
    explicit HookedFileSystem(FileSystem& real) : real_(real) {}

    std::function<void(std::string_view operation)> before;
    std::vector<std::string> temporary_names;

    Result<ValidatedPath> validate_path(const OsString& path) override;
    Result<std::optional<std::unique_ptr<DirectoryGuard>>> guard_directory(const ValidatedPath& path,
                                                                           DirectoryCreation creation) override;
    Result<std::optional<std::unique_ptr<ReadingHandle>>> open_for_reading(const DirectoryGuard* guard,
                                                                           const ValidatedPath& path,
                                                                           WriterExclusion exclusion) override;
    Result<FileIdentity> identify(const ReadingHandle& file) override;
    std::optional<FileAttributes> read_attributes(const ReadingHandle& file) override;
    std::optional<std::string> read_whole(const ReadingHandle& file) override;
    std::optional<bool> holds_exactly(const ReadingHandle& file, std::string_view expected) override;
    Result<void> confirm_writers_excluded(const ReadingHandle& reader) override;
    std::uint32_t process_id() override;
    std::expected<std::unique_ptr<TemporaryFileHandle>, OsErrorClass> create_temporary_file(
        const DirectoryGuard& guard, const ValidatedPath& target, const OsString& name,
        AccessRuleSource rules) override;
    Result<void> check_location(const TemporaryFileHandle& temporary, const DirectoryGuard& guard) override;
    Result<void> copy_access_rules(const ReadingHandle& source, const TemporaryFileHandle& temporary) override;
    bool write_and_flush(const TemporaryFileHandle& temporary, std::span<const std::string_view> pieces) override;
    Result<void> recheck_guard(const DirectoryGuard& guard) override;
    std::expected<void, OsErrorClass> rename_temporary(const TemporaryFileHandle& temporary,
                                                       const DirectoryGuard& guard, const ValidatedPath& target,
                                                       Replacement replacement) override;
    void discard(TemporaryFileHandle& temporary) override;

private:
    void call_hook(std::string_view operation) {
        if (before) before(operation);
    }

    FileSystem& real_;
};

class PosixTest : public ::testing::Test {
public:
    void SetUp() override;
    // Also fails the test if a temporary file was left anywhere below the directory.
    void TearDown() override;
    // Ends the current directory as TearDown does and begins a fresh one, for one table row each.
    void start_over();

    [[nodiscard]] std::string path(std::string_view relative) const { return root_ + "/" + std::string(relative); }
    void write(std::string_view relative, std::string_view bytes) const;
    [[nodiscard]] std::optional<std::string> read(std::string_view relative) const;
    [[nodiscard]] struct stat status(std::string_view relative) const;
    [[nodiscard]] std::vector<std::string> temporary_files() const;

    // "set" of `key` in the JSON file `relative` to `value`, written to a value file first.
    [[nodiscard]] EditRequest set_request(std::string_view relative, std::string key, std::string_view value,
                                          std::string_view value_name = "value.json") const;
    [[nodiscard]] EditRequest remove_request(std::string_view relative, std::string key) const;
    [[nodiscard]] Result<void> run(const EditRequest& request) const;
    [[nodiscard]] Result<void> set(std::string_view relative, std::string key, std::string_view value) const {
        return run(set_request(relative, std::move(key), value));
    }

    std::string root_;
};

// The message of a failed edit, or "success".
[[nodiscard]] std::string outcome_text(const Result<void>& result);

// What a child process reported and how it ended (a waitpid status).
struct ChildOutcome {
    std::string text;
    int status = 0;

    [[nodiscard]] bool exited_normally() const;
    [[nodiscard]] bool ended_by(int signal_number) const;
};

// Runs `body` in a forked child and collects the text it returns.
[[nodiscard]] ChildOutcome run_in_child(const std::function<std::string()>& body);

// Gives up root for `user` (its group the same number); false when that is not possible.
[[nodiscard]] bool become_user(uid_t user);

// Other processes that write a file in place: each opens it for writing with truncation and
// writes its bytes. `start` returns once the child has written, or once it is waiting for a
// lease of this process to be given up; `finish` waits for every child to end.
class ForeignWriters {
public:
    ForeignWriters() = default;
    ForeignWriters(const ForeignWriters&) = delete;
    ForeignWriters& operator=(const ForeignWriters&) = delete;
    ~ForeignWriters() { finish(); }

    void start(const std::string& path, std::string_view bytes);
    void finish();

private:
    std::vector<pid_t> running_;
};

// While it lives, temporary files are made with a name from the start, as where the file system
// cannot make unnamed ones.
class NamedTemporaryFiles {
public:
    NamedTemporaryFiles();
    ~NamedTemporaryFiles();
    NamedTemporaryFiles(const NamedTemporaryFiles&) = delete;
    NamedTemporaryFiles& operator=(const NamedTemporaryFiles&) = delete;
};

// Whether the file system under `directory` makes unnamed files (O_TMPFILE).
[[nodiscard]] bool makes_unnamed_files(const std::string& directory);

// While it lives, the process works without CAP_LEASE, so that it can take a lease only on files
// it owns. `dropped()` is false where the capability could not be dropped (not root).
class WithoutLeaseCapability {
public:
    WithoutLeaseCapability();
    ~WithoutLeaseCapability();
    WithoutLeaseCapability(const WithoutLeaseCapability&) = delete;
    WithoutLeaseCapability& operator=(const WithoutLeaseCapability&) = delete;
    [[nodiscard]] bool dropped() const { return dropped_; }

private:
    bool dropped_ = false;
};

}  // namespace vellumtide::testing
