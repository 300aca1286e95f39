// Limits and signals on a real file system: a file-size limit, an allocation that cannot be met,
// a terminating signal in the middle of an edit, and directories that forbid removing names. Each
// ends in a fixed message or the signal's usual end, never with a temporary file left behind.
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "posix/posix_fixture.hpp"
#include "transaction/edit_transaction.hpp"
#include "transaction/platform_file_system.hpp"

namespace vellumtide::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Puts edits under file-size and memory limits, signals and locked directories, then checks how
// each ended and what it left on disk. Limits and signals act in a forked child, so the test
// process survives to read the child's status, the configuration and the remaining temporary
// files. Requests are built before the fork, because building a "set" request writes its value
// file. To strike at a chosen step, the child raises the signal from a HookedFileSystem hook; the
// large-edit test watches the directory from outside instead. The directory-flag test needs no
// child, since it alters a directory and not the process.
constexpr bool address_sanitizer = true;
#else
// A constant and not a macro, so the memory test below is compiled in both builds and decides at
// run time to skip.
constexpr bool address_sanitizer = false;
#endif

// A JSON object of about `size` bytes.
std::string large_configuration(std::size_t size) { return "{\"pad\": \"" + std::string(size, 'x') + "\"}"; }

class PosixLimits : public PosixTest {};

// The configuration is 1,048,587 bytes and the limit 512,000, so its edited copy cannot be written
// whole. Crossing RLIMIT_FSIZE raises SIGXFSZ, which ends a process by default; the test demands a
// normal exit with a message instead.
TEST_F(PosixLimits, AFileSizeLimitFailsTheWriteInsteadOfEndingTheProcess) {
    const std::string text = large_configuration(1 << 20);
    write("config.json", text);
    const EditRequest request = set_request("config.json", "a", "1");
    const ChildOutcome outcome = run_in_child([&] {
        // Both the soft and the hard limit are lowered, which needs no privilege and lasts only as
        // long as the child. If it fails, the text "no limit" makes the comparison below fail, so
        // the test cannot pass without the limit.
        const rlimit limit{500 * 1024, 500 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
        return outcome_text(run(request));
    });
    EXPECT_TRUE(outcome.exited_normally()) << "status " << outcome.status;
    EXPECT_EQ(outcome.text, "could not write temporary configuration file");
    EXPECT_EQ(read("config.json"), text);
}

TEST_F(PosixLimits, AFileLargerThanTheMemoryAllowedIsAFailedRead) {
    if (address_sanitizer) {
        GTEST_SKIP() << "AddressSanitizer's allocator ends the process on an allocation failure instead of throwing";
    }
    // Each row makes one of the two input files huge, so that both read paths meet the failed
    // allocation.
    struct Case {
        const char* description;
        const char* huge;  // the file made sparse and larger than the address-space limit
        Operation operation;
        const char* message;
    };
    const Case cases[] = {
        {"a huge configuration file, removing a key", "config.json", Operation::remove,
         "could not read configuration file"},
        {"a huge value file", "value.json", Operation::set, "could not read value file"},
    };
    for (const Case& row : cases) {
        write("config.json", "{\"a\": 1}");
        // Built before the file is enlarged: `truncate` needs an existing file, and value.json
        // exists only once set_request has written it.
        const EditRequest request =
            row.operation == Operation::set ? set_request("config.json", "a", "2") : remove_request("config.json", "a");
        // 8 GiB without data blocks, against 1 GiB of address space in the child, so no buffer for
        // the whole file can be had. The `off_t` operand keeps the shift from overflowing an int.
        ASSERT_EQ(::truncate(path(row.huge).c_str(), off_t{8} << 30), 0) << row.description;
        const ChildOutcome outcome = run_in_child([&] {
            const rlimit limit{std::size_t{1} << 30, std::size_t{1} << 30};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) return std::string("no limit");
            return outcome_text(run(request));
        });
        EXPECT_TRUE(outcome.exited_normally()) << row.description << ": status " << outcome.status;
        EXPECT_EQ(outcome.text, row.message) << row.description;
        // The next row needs a small configuration again, and its own huge file is the other one.
        ASSERT_EQ(::unlink(path(row.huge).c_str()), 0);
        EXPECT_EQ(temporary_files(), std::vector<std::string>()) << row.description;
    }
}

// The child must be seen to die of the signal itself, not to exit with a code after cleaning up,
// so that whoever started it learns the true cause.
TEST_F(PosixLimits, ATerminatingSignalDuringAnEditRemovesTheTemporaryFile) {
    const NamedTemporaryFiles named_form;  // an unnamed one leaves nothing to remove
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string description = std::string("signal ") + ::strsignal(signal_number);
        write("config.json", "{}");
        const EditRequest request = set_request("config.json", "a", "1");
        const ChildOutcome outcome = run_in_child([&] {
            HookedFileSystem files(platform_file_system());
            files.before = [&](std::string_view operation) {
                // The hook runs before the operation, so the signal arrives when the temporary
                // file has its name but not yet its content.
                if (operation == "write_and_flush") ::raise(signal_number);
            };
            return outcome_text(run_edit_transaction(request, files));
        });
        EXPECT_TRUE(outcome.ended_by(signal_number)) << description << ": status " << outcome.status;
        EXPECT_EQ(read("config.json"), "{}") << description;
        EXPECT_EQ(temporary_files(), std::vector<std::string>()) << description;
    }
}

// Nothing can run after SIGKILL: an unnamed temporary file vanishes with the process, a named one
// stays behind (and later runs leave it alone).
TEST_F(PosixLimits, SigkillDuringAnEditLeavesNoTemporaryFileWhereItIsUnnamed) {
    if (!makes_unnamed_files(root_)) GTEST_SKIP() << "the file system under " << root_ << " makes no O_TMPFILE files";
    struct Case {
        const char* description;
        bool named;
        std::size_t left_behind;
    };
    const std::vector<Case> cases = {
        {"unnamed until publication", false, 0},
        {"named from the start", true, 1},
    };
    for (const Case& row : cases) {
        write("config.json", "{}");
        // Engaged only for the named row and destroyed at the end of each pass. It has to be alive
        // at the fork for the child to inherit its effect.
        std::optional<NamedTemporaryFiles> named_form;
        if (row.named) named_form.emplace();
        const EditRequest request = set_request("config.json", "a", "1");
        const ChildOutcome outcome = run_in_child([&] {
            HookedFileSystem files(platform_file_system());
            files.before = [&](std::string_view operation) {
                // The last moment before publication: the new content is written, but the
                // configuration must still read "{}".
                if (operation == "rename_temporary") ::raise(SIGKILL);
            };
            return outcome_text(run_edit_transaction(request, files));
        });
        EXPECT_TRUE(outcome.ended_by(SIGKILL)) << row.description << ": status " << outcome.status;
        EXPECT_EQ(read("config.json"), "{}") << row.description;
        const std::vector<std::string> left = temporary_files();
        EXPECT_EQ(left.size(), row.left_behind) << row.description;
        // The named row leaves its file on purpose; it is removed here because TearDown fails the
        // test over a leftover temporary file.
        for (const std::string& file : left) ASSERT_EQ(::unlink(file.c_str()), 0);
    }
}

TEST_F(PosixLimits, SigtermSentWhileALargeEditIsWrittenLeavesNoTemporaryFile) {
    const NamedTemporaryFiles named_form;  // the signal is sent once the temporary file shows
    // 64 MiB keep the child writing long enough for the parent to notice the temporary file and
    // send the signal.
    write("config.json", large_configuration(64 << 20));
    const EditRequest request = set_request("config.json", "a", "1");
    const pid_t child = ::fork();
    // `_exit` ends the child without running the test program's exit handlers or flushing its
    // copied output buffers a second time.
    if (child == 0) ::_exit(run(request) ? 0 : 1);
    ASSERT_GT(child, 0);
    // Waits for the temporary file to appear (or the edit to end), then ends the editor.
    int child_status = 0;
    bool ended = false;
    // Polls at most 20,000 times with 100 microseconds between, so at least two seconds pass
    // before giving up. The signal is then sent even if no temporary file was seen.
    for (int tries = 0; tries < 20000 && temporary_files().empty(); ++tries) {
        // A child collected here must not be signalled or waited for again, as its process id is
        // free for reuse; `ended` records that.
        if (::waitpid(child, &child_status, WNOHANG) == child) {
            ended = true;
            break;
        }
        ::usleep(100);
    }
    if (!ended) {
        // Succeeds also when the child has just ended by itself, because it keeps its process id
        // until it is waited for.
        ASSERT_EQ(::kill(child, SIGTERM), 0);
        ASSERT_EQ(::waitpid(child, &child_status, 0), child);
    }
    // Either the signal ended it, or it had already published.
    EXPECT_TRUE((WIFSIGNALED(child_status) && WTERMSIG(child_status) == SIGTERM) ||
                (WIFEXITED(child_status) && WEXITSTATUS(child_status) == 0))
        << "status " << child_status;
    EXPECT_EQ(temporary_files(), std::vector<std::string>());
    // One link means that the configuration shares its inode with no second name, whatever that
    // name might look like.
    EXPECT_EQ(status("config.json").st_nlink, 1u);
}

// Sets or clears inode flags of a directory; false where the file system or the caller cannot.
bool set_directory_flags(const std::string& directory, unsigned int flags) {
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool done = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(descriptor);
    return done;
}

// An append-only directory lets a file be created but not renamed or removed, so a temporary file
// made there could be neither published nor cleaned up. Hence the refusal has to come before
// creation.
TEST_F(PosixLimits, AnAppendOnlyOrImmutableDirectoryIsRefusedBeforeAnythingIsMade) {
    struct Case {
        const char* description;
        unsigned int flags;
    };
    const Case cases[] = {{"append-only", FS_APPEND_FL}, {"immutable", FS_IMMUTABLE_FL}};
    // The directory and its configuration are made while it is still unlocked; an immutable
    // directory accepts no new names.
    ASSERT_EQ(::mkdir(path("locked").c_str(), 0755), 0);
    write("locked/config.json", "{}");
    for (const Case& row : cases) {
        const EditRequest request = set_request("locked/config.json", "a", "1");
        if (!set_directory_flags(path("locked"), row.flags)) {
            GTEST_SKIP() << "cannot make a directory " << row.description << " here (needs root and a file system "
                         << "with inode flags)";
        }
        const Result<void> result = run(request);
        // Unlocks before any expectation is checked, so that a failed one cannot leave a directory
        // whose content TearDown is unable to delete.
        ASSERT_TRUE(set_directory_flags(path("locked"), 0));
        EXPECT_EQ(outcome_text(result), "could not create temporary configuration file") << row.description;
        EXPECT_EQ(read("locked/config.json"), "{}") << row.description;
        EXPECT_EQ(temporary_files(), std::vector<std::string>()) << row.description;
    }
}

}  // namespace
}  // namespace vellumtide::testing
