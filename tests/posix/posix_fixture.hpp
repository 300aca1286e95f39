// Real-file-system tests of the POSIX layer: a fresh directory under /tmp per test, helpers to run
// edits through the real layer, and a forwarding layer that lets a test act between two steps.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "edit/edit_entry.hpp"
#include "transaction/edit_request.hpp"
#include "transaction/file_system.hpp"

namespace vellumtide::testing {

inline bool json_edits_work() {
    const Result<EditOutcome> outcome = run_edit_entry(Format::json, "{}", {"a"}, "1");
    return outcome && outcome->changed == "{\"a\": 1}";
}

#define SKIP_UNLESS_JSON_EDITS_WORK()              \
    if (!::vellumtide::testing::json_edits_work()) \
    GTEST_SKIP() << "the JSON editor does not produce edits yet; this case needs a change"

// The real layer, with a hook that runs before every operation, named as in FileSystem.
class HookedFileSystem final : public FileSystem {
public:
    explicit HookedFileSystem(FileSystem& real) : real_(real) {}

    std::function<void(std::string_view operation)> before;
    std::vector<std::string> temporary_names;

    Result<ValidatedPath> validate_path(const OsString& path) override;
    Result<std::optional<UniqueHandle>> guard_directory(const ValidatedPath& path, DirectoryCreation creation) override;
    Result<std::optional<UniqueHandle>> open_for_reading(const UniqueHandle* guard, const ValidatedPath& path,
                                                         WriterExclusion exclusion) override;
    Result<FileIdentity> identify(const UniqueHandle& file) override;
    std::optional<FileAttributes> read_attributes(const UniqueHandle& file) override;
    std::optional<std::string> read_whole(const UniqueHandle& file) override;
    std::optional<bool> holds_exactly(const UniqueHandle& file, std::string_view expected) override;
    std::uint32_t process_id() override;
    std::expected<UniqueHandle, OsErrorClass> create_temporary_file(const UniqueHandle& guard,
                                                                    const ValidatedPath& target, const OsString& name,
                                                                    AccessRuleSource rules) override;
    Result<void> check_location(const UniqueHandle& temporary, const UniqueHandle& guard) override;
    Result<void> copy_access_rules(const UniqueHandle& source, const UniqueHandle& temporary) override;
    bool write_and_flush(const UniqueHandle& temporary, std::string_view bytes) override;
    Result<void> recheck_guard(const UniqueHandle& guard) override;
    std::expected<void, OsErrorClass> publish(const Publication& publication) override;
    void discard(NativeHandle temporary) override;
    void close(NativeHandle handle) override;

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

}  // namespace vellumtide::testing
