// The test directory, file helpers and the forwarding layer.
#include "posix/posix_fixture.hpp"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "posix/unnamed_file.hpp"
#include "transaction/edit_transaction.hpp"
#include "transaction/platform_file_system.hpp"

namespace vellumtide::testing {

// Supplies what the POSIX tests share: a file system that calls a named hook before most steps and
// then forwards to the real one, a fresh directory for each test, and helpers that fork child
// processes. The hooks let a test act between two steps of an edit, while PosixTest::run uses the
// platform file system without them. Children are used where a change of user must not outlast the
// call, or where a second process has to write to a file under a lease. Each child started must be
// waited for, either by its helper or by ForeignWriters::finish.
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

// Forwards without a hook, as discard does.
std::uint32_t HookedFileSystem::process_id() { return real_.process_id(); }

std::expected<std::unique_ptr<TemporaryFileHandle>, OsErrorClass> HookedFileSystem::create_temporary_file(
    const DirectoryGuard& guard, const ValidatedPath& target, const OsString& name, AccessRuleSource rules) {
    call_hook("create_temporary_file");
    // Noted after the hook and before the real call, so a name is listed even when its creation
    // fails, and the hook sees only earlier names.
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

bool HookedFileSystem::write_and_flush(const TemporaryFileHandle& temporary,
                                       std::span<const std::string_view> pieces) {
    call_hook("write_and_flush");
    return real_.write_and_flush(temporary, pieces);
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
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/vellumtide-posix-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
}

void PosixTest::TearDown() {
    // Looks for leftovers before the directory is deleted, which would remove the evidence. It
    // does not stop the function, so the deletion still follows.
    EXPECT_EQ(temporary_files(), std::vector<std::string>()) << "temporary files left behind";
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

// Gives a test with several rounds a new directory. The leftover check runs for the round just
// ended, and paths built earlier point into the deleted directory.
void PosixTest::start_over() {
    TearDown();
    SetUp();
}

void PosixTest::write(std::string_view relative, std::string_view bytes) const {
    // An existing file is truncated, not replaced, so it keeps its inode, owner and mode.
    std::ofstream file(path(relative), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << relative;
}

// Tells a file that cannot be opened, nullopt, from an empty one, which gives an empty string.
std::optional<std::string> PosixTest::read(std::string_view relative) const {
    std::ifstream file(path(relative), std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

struct stat PosixTest::status(std::string_view relative) const {
    struct stat result {};
    // lstat reports on a symbolic link itself, not its target. On failure the test is marked as
    // failed and goes on with an all-zero result.
    EXPECT_EQ(::lstat(path(relative).c_str(), &result), 0) << relative;
    return result;
}

std::vector<std::string> PosixTest::temporary_files() const {
    std::vector<std::string> found;
    std::error_code error;
    // Searches subdirectories too. An error ends the search, and the names found so far are
    // returned.
    for (auto entry = std::filesystem::recursive_directory_iterator(root_, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        if (entry->path().filename().string().starts_with(".vellumtide-config-")) found.push_back(entry->path());
    }
    return found;
}

EditRequest PosixTest::set_request(std::string_view relative, std::string key, std::string_view value,
                                   std::string_view value_name) const {
    // Building the request also writes the value file, as the user who runs this code. The key
    // becomes a single segment, so a slash in it would not split it.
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

// Turns both outcomes into one string, so a failed comparison prints the error message itself.
std::string outcome_text(const Result<void>& result) { return result ? "success" : result.error().message.text(); }

bool ChildOutcome::exited_normally() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

bool ChildOutcome::ended_by(int signal_number) const {
    return WIFSIGNALED(status) && WTERMSIG(status) == signal_number;
}

ChildOutcome run_in_child(const std::function<std::string()>& body) {
    int channel[2];
    // A status of -1 does not count as a normal exit, so exited_normally() is false for a child
    // that never ran.
    if (::pipe(channel) != 0) return {"no pipe", -1};
    const pid_t child = ::fork();
    if (child < 0) return {"no child", -1};
    if (child == 0) {
        ::close(channel[0]);
        // Runs in a copy of the process: only the returned text and the exit status reach the
        // parent, and a failed gtest check in here would go unnoticed there. _exit then skips
        // destructors and exit handlers that belong to the parent.
        const std::string text = body();
        const ssize_t written = ::write(channel[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    ChildOutcome outcome;
    char buffer[256];
    // Reading ends when no write end is open, which is why the parent closed its own first. It
    // comes before waitpid, since a child with more text than the pipe holds could not exit until
    // someone reads.
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;) outcome.text.append(buffer, count);
    ::close(channel[0]);
    ::waitpid(child, &outcome.status, 0);
    return outcome;
}

bool become_user(uid_t user) {
    const gid_t group = static_cast<gid_t>(user);
    // The order matters: once the user id is no longer root, the groups can no longer be changed.
    // Setting real, effective and saved ids leaves no way back.
    return ::setgroups(1, &group) == 0 && ::setresgid(group, group, group) == 0 && ::setresuid(user, user, user) == 0;
}

namespace {

// Whether a lease on the file `id` names is being broken, as /proc/locks lists it
// ("1: LEASE  BREAKING  UNLCK <pid> <major>:<minor>:<inode> ...", the device numbers in hex).
bool lease_breaking(const struct stat& id) {
    char file[64];
    // Device 8:1 and inode 1234 give " 08:01:1234 ". The spaces on both sides keep it from
    // matching inside a longer number.
    std::snprintf(file, sizeof file, " %02x:%02x:%llu ", ::major(id.st_dev), ::minor(id.st_dev),
                  static_cast<unsigned long long>(id.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        if (line.find("LEASE  BREAKING") != std::string::npos && line.find(file) != std::string::npos) return true;
    }
    return false;
}

// The capability sets of the process, read and written through the raw system calls.
struct Capabilities {
    // Process id 0 means the caller itself, and version 3 of this interface needs two data
    // elements of 32 bits per set.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};

    bool read() { return ::syscall(SYS_capget, &header, data) == 0; }
    bool write() { return ::syscall(SYS_capset, &header, data) == 0; }
};

}  // namespace

void ForeignWriters::start(const std::string& path, std::string_view bytes) {
    struct stat id {};
    // Identifies the file up front, so that its entry in /proc/locks can be recognised while the
    // child waits.
    ASSERT_EQ(::stat(path.c_str(), &id), 0) << path;
    const pid_t child = ::fork();
    if (child == 0) {
        // The copies of this process's descriptors would keep its lease alive while the child waits.
        ::close_range(3, ~0U, 0);
        // While another process holds a lease on the file, this open blocks, so nothing is
        // truncated until the lease is given up or the kernel ends it.
        const int file = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (file < 0) ::_exit(2);
        const bool written = ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::_exit(written && ::close(file) == 0 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    // Returns once the writer has finished, or leaves the loop when the lease shows as being
    // broken or after about 5 seconds. A child already collected here is not added to running_,
    // because a second waitpid on it would fail.
    for (int waited = 0; waited < 5000; waited += 2) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed";
            return;
        }
        if (lease_breaking(id)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    running_.push_back(child);
}

// Blocks until the writers are done, so the lease that holds them up has to end first. Clearing
// the list makes a further call harmless.
void ForeignWriters::finish() {
    for (const pid_t child : running_) {
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed";
    }
    running_.clear();
}

NamedTemporaryFiles::NamedTemporaryFiles() { posix::set_unnamed_temporary_files(false); }

// Sets true and not the earlier value, so the lifetimes of two such objects must not overlap.
NamedTemporaryFiles::~NamedTemporaryFiles() { posix::set_unnamed_temporary_files(true); }

bool makes_unnamed_files(const std::string& directory) {
    // Tries it out on the directory's own file system. The file never gets a name and vanishes on
    // close, so nothing is left to delete.
    const int descriptor = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0) return false;
    ::close(descriptor);
    return true;
}

WithoutLeaseCapability::WithoutLeaseCapability() {
    Capabilities capabilities;
    if (!capabilities.read() || (capabilities.data[0].effective & (1u << CAP_LEASE)) == 0) return;
    // Clears only the effective bit. The capability stays in the permitted set, which is what lets
    // the destructor raise it again.
    capabilities.data[0].effective &= ~(1u << CAP_LEASE);
    dropped_ = capabilities.write();
}

WithoutLeaseCapability::~WithoutLeaseCapability() {
    if (!dropped_) return;
    // Reads the sets afresh, so that other changes made in the meantime are kept.
    Capabilities capabilities;
    if (!capabilities.read()) return;
    capabilities.data[0].effective |= 1u << CAP_LEASE;
    static_cast<void>(capabilities.write());
}

}  // namespace vellumtide::testing
