// The test directory, file helpers and the forwarding layer.
#include "posix/posix_fixture.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "transaction/edit_transaction.hpp"
#include "transaction/platform_file_system.hpp"

namespace vellumtide::testing {

Result<ValidatedPath> HookedFileSystem::validate_path(const OsString& path) {
    call_hook("validate_path");
    return real_.validate_path(path);
}

Result<std::optional<std::unique_ptr<DirectoryGuard>>> HookedFileSystem::guard_directory(
    const ValidatedPath& path, DirectoryCreation creation) {
    call_hook("guard_directory");
    return real_.guard_directory(path, creation);
}

Result<std::optional<std::unique_ptr<ReadingHandle>>> HookedFileSystem::open_for_reading(
    const DirectoryGuard* guard, const ValidatedPath& path, WriterExclusion exclusion) {
    call_hook("open_for_reading");
    return real_.open_for_reading(guard, path, exclusion);
}

Result<FileIdentity> HookedFileSystem::identify(const ReadingHandle& file) {
    call_hook("identify");
    return real_.identify(file);
}

std::optional<FileAttributes> HookedFileSystem::read_attributes(const ReadingHandle& file) {
    call_hook("read_attributes");
    return real_.read_attributes(file);
}

std::optional<std::string> HookedFileSystem::read_whole(const ReadingHandle& file) {
    call_hook("read_whole");
    return real_.read_whole(file);
}

std::optional<bool> HookedFileSystem::holds_exactly(const ReadingHandle& file, std::string_view expected) {
    call_hook("holds_exactly");
    return real_.holds_exactly(file, expected);
}

Result<void> HookedFileSystem::confirm_writers_excluded(const ReadingHandle& reader) {
    call_hook("confirm_writers_excluded");
    return real_.confirm_writers_excluded(reader);
}

std::uint32_t HookedFileSystem::process_id() { return real_.process_id(); }

std::expected<std::unique_ptr<TemporaryFileHandle>, OsErrorClass> HookedFileSystem::create_temporary_file(
    const DirectoryGuard& guard, const ValidatedPath& target, const OsString& name, AccessRuleSource rules) {
    call_hook("create_temporary_file");
    temporary_names.push_back(name);
    return real_.create_temporary_file(guard, target, name, rules);
}

Result<void> HookedFileSystem::check_location(const TemporaryFileHandle& temporary, const DirectoryGuard& guard) {
    call_hook("check_location");
    return real_.check_location(temporary, guard);
}

Result<void> HookedFileSystem::copy_access_rules(const ReadingHandle& source, const TemporaryFileHandle& temporary) {
    call_hook("copy_access_rules");
    return real_.copy_access_rules(source, temporary);
}

bool HookedFileSystem::write_and_flush(const TemporaryFileHandle& temporary, std::string_view bytes) {
    call_hook("write_and_flush");
    return real_.write_and_flush(temporary, bytes);
}

Result<void> HookedFileSystem::recheck_guard(const DirectoryGuard& guard) {
    call_hook("recheck_guard");
    return real_.recheck_guard(guard);
}

std::expected<void, OsErrorClass> HookedFileSystem::rename_temporary(const TemporaryFileHandle& temporary,
                                                                     const DirectoryGuard& guard,
                                                                     const ValidatedPath& target,
                                                                     Replacement replacement) {
    call_hook("rename_temporary");
    return real_.rename_temporary(temporary, guard, target, replacement);
}

void HookedFileSystem::discard(TemporaryFileHandle& temporary) { real_.discard(temporary); }

void PosixTest::SetUp() {
    char pattern[] = "/tmp/vellumtide-posix-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
}

void PosixTest::TearDown() {
    EXPECT_EQ(temporary_files(), std::vector<std::string>()) << "temporary files left behind";
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void PosixTest::start_over() {
    TearDown();
    SetUp();
}

void PosixTest::write(std::string_view relative, std::string_view bytes) const {
    std::ofstream file(path(relative), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << relative;
}

std::optional<std::string> PosixTest::read(std::string_view relative) const {
    std::ifstream file(path(relative), std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

struct stat PosixTest::status(std::string_view relative) const {
    struct stat result {};
    EXPECT_EQ(::lstat(path(relative).c_str(), &result), 0) << relative;
    return result;
}

std::vector<std::string> PosixTest::temporary_files() const {
    std::vector<std::string> found;
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(root_, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        if (entry->path().filename().string().starts_with(".vellumtide-config-")) found.push_back(entry->path());
    }
    return found;
}

EditRequest PosixTest::set_request(std::string_view relative, std::string key, std::string_view value,
                                   std::string_view value_name) const {
    write(value_name, value);
    return EditRequest{.operation = Operation::set,
                       .format = Format::json,
                       .file = path(relative),
                       .key = {std::move(key)},
                       .value_file = path(value_name)};
}

EditRequest PosixTest::remove_request(std::string_view relative, std::string key) const {
    return EditRequest{
        .operation = Operation::remove, .format = Format::json, .file = path(relative), .key = {std::move(key)}};
}

Result<void> PosixTest::run(const EditRequest& request) const {
    return run_edit_transaction(request, platform_file_system());
}

std::string outcome_text(const Result<void>& result) { return result ? "success" : result.error().message.text(); }

}  // namespace vellumtide::testing
