// The Win32 layer's steps on real files under the test's own control: what the end-to-end runs
// cannot arrange between two steps (a file created at the name before a non-replacing rename,
// a reader held open across a replacing rename, an unpublished file discarded).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "transaction/platform_file_system.hpp"

namespace vellumtide {
namespace {

namespace fs = std::filesystem;

// Exercises the platform's file system layer on real files in a temporary directory of the test's
// own. The fixture's helpers follow the order the layer needs: validate a path, guard its
// directory, then create and write a temporary file under that guard. The tests step in between
// those calls, for example by creating a competing file, and then check the rename's result and
// what is left on disk. Handles must be closed before the final look at the directory.
OsString os_string_of(const fs::path& path) {
    const std::wstring wide = path.wstring();
    return OsString(wide.begin(), wide.end());
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing before the check flushes the buffer, so a write error that appears only then still
    // throws.
    out.close();
    if (!out) throw std::runtime_error("could not write " + path.string());
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("could not open " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test a fresh directory and the helpers that bring the layer to the point just before
// a rename.
class Win32FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random suffix keeps parallel runs apart; if the name is taken anyway,
        // create_directory returns false and the setup stops.
        directory_ = fs::temp_directory_path() / ("vellumtide-layer-" + std::to_string(std::random_device()()));
        ASSERT_TRUE(fs::create_directory(directory_));
        // Resolves links in the temporary path. This needs an existing directory, so it comes
        // after the creation.
        directory_ = fs::canonical(directory_);
    }
    // Runs after the test body has returned, when its local handles are already destroyed and no
    // longer hold files in the directory.
    void TearDown() override { fs::remove_all(directory_); }

    ValidatedPath validated(const fs::path& path) {
        Result<ValidatedPath> result = file_system_.validate_path(os_string_of(path));
        EXPECT_TRUE(result.has_value());
        return result.value_or(ValidatedPath{});
    }

    // Creates missing directories on the way, which the test with the "sub" directory relies on.
    // The result has two layers, an error or an optional guard, and both must be filled before the
    // guard is moved out.
    std::unique_ptr<DirectoryGuard> guard(const ValidatedPath& target) {
        auto result = file_system_.guard_directory(target, DirectoryCreation::yes);
        EXPECT_TRUE(result.has_value() && result->has_value());
        return std::move(**result);
    }

    // Uses one fixed name, so a test can hold only one such file at a time and can look for it by
    // name afterwards.
    std::unique_ptr<TemporaryFileHandle> temporary(const DirectoryGuard& guard, const ValidatedPath& target,
                                                   const std::string& text) {
        auto created = file_system_.create_temporary_file(guard, target, u".layer-test.tmp", AccessRuleSource::directory);
        EXPECT_TRUE(created.has_value());
        const std::string_view pieces[] = {text};
        EXPECT_TRUE(file_system_.write_and_flush(**created, pieces));
        return std::move(*created);
    }

    FileSystem& file_system_ = platform_file_system();
    fs::path directory_;
};

TEST_F(Win32FileSystemTest, ANonReplacingRenameLeavesAFileCreatedMeanwhile) {
    const ValidatedPath target = validated(directory_ / "c.json");
    const std::unique_ptr<DirectoryGuard> held = guard(target);
    std::unique_ptr<TemporaryFileHandle> file = temporary(*held, target, "new");
    // Written after the temporary file exists and before the rename, so the name is free during
    // preparation and taken at the moment of publishing.
    write_text(directory_ / "c.json", "other");

    const auto renamed = file_system_.rename_temporary(*file, *held, target, Replacement::no_replace);
    ASSERT_FALSE(renamed.has_value());
    EXPECT_EQ(renamed.error(), OsErrorClass::already_exists);
    // The discard comes first and the reset closes the handle; the file has to be gone once both
    // are done.
    file_system_.discard(*file);
    file.reset();
    EXPECT_EQ(read_text(directory_ / "c.json"), "other");
    EXPECT_FALSE(fs::exists(directory_ / ".layer-test.tmp"));
}

TEST_F(Win32FileSystemTest, AnUnpublishedTemporaryFileIsGoneOnceDiscardedAndClosed) {
    const ValidatedPath target = validated(directory_ / "sub" / "c.json");
    const std::unique_ptr<DirectoryGuard> held = guard(target);
    // The guard call alone has created the directory, before any file exists in it.
    EXPECT_TRUE(fs::is_directory(directory_ / "sub"));
    std::unique_ptr<TemporaryFileHandle> file = temporary(*held, target, "new");
    EXPECT_TRUE(file_system_.check_location(*file, *held).has_value());
    EXPECT_TRUE(file_system_.recheck_guard(*held).has_value());
    file_system_.discard(*file);
    file.reset();
    EXPECT_TRUE(fs::is_empty(directory_ / "sub"));
}

// The replacing rename with the readers open, and where the platform lacks it (Wine answers
// FileRenameInfoEx with 87) the plain replacing rename once they are closed.
TEST_F(Win32FileSystemTest, AReplacingRenameReplacesTheFileItsReadersHold) {
    write_text(directory_ / "c.json", "old");
    const ValidatedPath target = validated(directory_ / "c.json");
    const std::unique_ptr<DirectoryGuard> held = guard(target);
    auto reader = file_system_.open_for_reading(held.get(), target, WriterExclusion::take);
    ASSERT_TRUE(reader.has_value() && reader->has_value());
    std::unique_ptr<TemporaryFileHandle> file = temporary(*held, target, "new");

    auto renamed = file_system_.rename_temporary(*file, *held, target, Replacement::replace_while_read);
    if (!renamed) {
        // Only not_supported may lead to the fallback; any other error ends the test here.
        ASSERT_EQ(renamed.error(), OsErrorClass::not_supported);
        // The plain replace needs the reader closed first. On this path the later reset finds
        // nothing left to close and has no effect.
        reader->reset();
        renamed = file_system_.rename_temporary(*file, *held, target, Replacement::replace);
    }
    EXPECT_TRUE(renamed.has_value());
    file.reset();
    reader->reset();
    EXPECT_EQ(read_text(directory_ / "c.json"), "new");
    EXPECT_FALSE(fs::exists(directory_ / ".layer-test.tmp"));
}

TEST_F(Win32FileSystemTest, ATakenTemporaryNameIsReportedAsExisting) {
    const ValidatedPath target = validated(directory_ / "c.json");
    const std::unique_ptr<DirectoryGuard> held = guard(target);
    // The leftover must cause already_exists and keep its text, so creation may neither open nor
    // truncate it. The transaction depends on this error to move on to the next attempt number.
    write_text(directory_ / ".layer-test.tmp", "left over");
    auto created = file_system_.create_temporary_file(*held, target, u".layer-test.tmp", AccessRuleSource::directory);
    ASSERT_FALSE(created.has_value());
    EXPECT_EQ(created.error(), OsErrorClass::already_exists);
    EXPECT_EQ(read_text(directory_ / ".layer-test.tmp"), "left over");
}

}  // namespace
}  // namespace vellumtide
