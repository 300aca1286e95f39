// Publication on a real file system: replacement, new files and directories, read-only files,
// taken temporary names, and changes made by others between the steps of an edit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "posix/posix_fixture.hpp"
#include "transaction/edit_transaction.hpp"
#include "transaction/platform_file_system.hpp"
#include "transaction/temporary_file.hpp"

namespace vellumtide::testing {
namespace {

// Runs whole edits against real files and checks the message together with what is on disk
// afterwards. The simple cases use the fixture's own helpers; where something must happen between
// two steps, the platform layer is wrapped in a HookedFileSystem whose hook makes the change. The
// large table test combines its rows with lease or no lease and with named or unnamed temporary
// files, each combination in a fresh directory. Writers in other processes must be finished before
// the files are compared, since one may be held up by the edit's lease.
constexpr const char* redirection = "configuration path uses an unsupported Windows destination or redirection";
// Expected when the configuration is no longer the one that was read, and also when the temporary
// file's name is lost at the rename. The constant above is for a swapped directory, or a lost name
// already noticed at check_location.
constexpr const char* changed = "configuration changed or is in use";

// Holds the writers so that the table's lambdas, which capture nothing, reach them through the
// fixture they are given; this is why the member is public. Its destructor waits for the children
// even when an assertion leaves the test early.
class PosixPublication : public PosixTest {
public:
    ForeignWriters writers;
};

TEST_F(PosixPublication, ReplacesTheFileByANewOne) {
    write("config.json", "{}");
    const struct stat before = status("config.json");
    ASSERT_EQ(outcome_text(set("config.json", "a", "1")), "success");
    EXPECT_EQ(read("config.json"), "{\"a\": 1}");
    const struct stat after = status("config.json");
    // The new file exists while the old one still does, so the two cannot share an inode number.
    // Equal numbers would mean that the file was overwritten in place.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 1u);
}

// Removing a key from a missing file succeeds as an edit that changes nothing, so it must not
// leave the directories behind that a real change would need.
TEST_F(PosixPublication, CreatesMissingDirectoriesOnlyForAChange) {
    ASSERT_EQ(outcome_text(run(remove_request("quiet/deeper/config.json", "a"))), "success");
    EXPECT_NE(::access(path("quiet").c_str(), F_OK), 0) << "an edit without change created a directory";

    ASSERT_EQ(outcome_text(set("made/deeper/config.json", "a", "1")), "success");
    // A newly created file ends with a newline, while an existing "{}" without one is edited
    // without gaining it.
    EXPECT_EQ(read("made/deeper/config.json"), "{\"a\": 1}\n");
    EXPECT_TRUE(S_ISDIR(status("made").st_mode));
    EXPECT_TRUE(S_ISDIR(status("made/deeper").st_mode));
}

// Renaming over a file needs no write permission on that file, so the kernel would not prevent the
// replacement; the edit has to look at the mode itself. Setting "a" to the 1 it already holds
// passes, setting it to 2 does not.
TEST_F(PosixPublication, AReadOnlyFileIsRefusedOnlyWhenItWouldChange) {
    write("config.json", "{\"a\": 1}");
    ASSERT_EQ(::chmod(path("config.json").c_str(), 0444), 0);
    EXPECT_EQ(outcome_text(set("config.json", "a", "1")), "success");
    EXPECT_EQ(outcome_text(set("config.json", "a", "2")), "configuration file is read-only");
    EXPECT_EQ(read("config.json"), "{\"a\": 1}");
}

// Temporary names carry the process id and a number that goes up by one with each attempt, also
// from one edit to the next. The first edit reveals the current number, which lets the test occupy
// the name that the second will try.
TEST_F(PosixPublication, ATakenTemporaryNameIsSkippedAndLeftAlone) {
    HookedFileSystem files(platform_file_system());
    write("config.json", "{}");
    ASSERT_EQ(outcome_text(run_edit_transaction(set_request("config.json", "a", "1"), files)), "success");
    ASSERT_EQ(files.temporary_names.size(), 1u);
    const std::string first = files.temporary_names[0];
    // The number follows the last '-'; `stoul` stops at the first character that is no digit. If
    // the first edit used 7, `next` is 8.
    const std::uint32_t next = static_cast<std::uint32_t>(std::stoul(first.substr(first.rfind('-') + 1))) + 1;

    const std::string leftover = temporary_file_name(static_cast<std::uint32_t>(::getpid()), next);
    write(leftover, "leftover");
    files.temporary_names.clear();
    ASSERT_EQ(outcome_text(run_edit_transaction(set_request("config.json", "a", "2"), files)), "success");
    // The list holds attempts, not just successes: with 8 taken, the second edit records 8 and
    // then 9.
    EXPECT_EQ(files.temporary_names,
              (std::vector<std::string>{leftover, temporary_file_name(static_cast<std::uint32_t>(::getpid()), next + 1)}));
    EXPECT_EQ(read(leftover), "leftover");
    EXPECT_EQ(read("config.json"), "{\"a\": 2}");
    // TearDown would count this file as a temporary file left behind.
    ASSERT_EQ(::unlink(path(leftover).c_str()), 0);
}

// Runs `action` once, just before the named operation.
std::function<void(std::string_view)> before_once(std::string operation, std::function<void()> action) {
    // The flag lives inside the closure, so a copy of the returned function would fire once more
    // on its own. It is set before the action runs, so the action cannot start itself again.
    return [operation, action, done = false](std::string_view current) mutable {
        if (done || current != operation) return;
        done = true;
        action();
    };
}

// Someone else moves the temporary file away and puts a file of its own under the same name.
// Our temporary file moved away from its name, where it has one yet.
void move_temporary_away(PosixPublication& test, const std::string& name) {
    if (::access(test.path(name).c_str(), F_OK) != 0) return;  // unnamed until the rename
    // Our file lives on under another name, so only the name is lost. A failed assertion returns
    // from this helper alone, not from the test that called it.
    ASSERT_EQ(::rename(test.path(name).c_str(), test.path("moved.tmp").c_str()), 0);
}

// Usable only after a temporary name has been recorded, as it takes the latest one. With an
// unnamed temporary file there is nothing to move, and the intruder simply occupies the name
// before ours gets it.
void take_over_temporary_name(PosixPublication& test, HookedFileSystem& files) {
    const std::string name = files.temporary_names.back();
    move_temporary_away(test, name);
    test.write(name, "intruder");
}

TEST_F(PosixPublication, ChangesByOthersBetweenTheStepsStopThePublication) {
    struct Case {
        const char* description;
        const char* file;  // relative; holds {} unless `existing` is false
        bool existing;
        const char* operation;
        std::function<void(PosixPublication&, HookedFileSystem&)> change;
        const char* message;
        // What each file must hold after the edit; `nullopt` means that it must not exist.
        std::vector<std::pair<const char*, std::optional<std::string>>> files_after;
        // Needed for a name taken at check_location: an unnamed file has no name to check there,
        // so the loss shows only at the rename, with the other message.
        const char* unnamed_message = nullptr;  // where an unnamed temporary file ends otherwise
    };
    // The rows differ in what can give the change away. "[]" has the same two bytes of length as
    // "{}", so only the content tells; "{} " is the same JSON but one byte longer.
    const std::vector<Case> cases = {
        {"the configuration rewritten in place", "config.json", true, "open_for_reading",
         [](PosixPublication& test, HookedFileSystem&) { test.writers.start(test.path("config.json"), "{\"b\": 2}"); },
         changed,
         {{"config.json", "{\"b\": 2}"}}},
        {"the configuration rewritten in place with as many bytes, just before the comparison", "config.json",
         true, "holds_exactly",
         [](PosixPublication& test, HookedFileSystem&) { test.writers.start(test.path("config.json"), "[]"); },
         changed, {{"config.json", "[]"}}},
        {"the configuration grown in place just before the comparison", "config.json", true, "holds_exactly",
         [](PosixPublication& test, HookedFileSystem&) { test.writers.start(test.path("config.json"), "{} "); },
         changed,
         {{"config.json", "{} "}}},
        {"the configuration replaced by another file with the same bytes", "config.json", true, "open_for_reading",
         [](PosixPublication& test, HookedFileSystem&) {
             // The bytes are identical, so neither length nor content reveals the exchange, only
             // the identity of the file.
             test.write("other.json", "{}");
             ASSERT_EQ(::rename(test.path("other.json").c_str(), test.path("config.json").c_str()), 0);
         },
         changed, {{"config.json", "{}"}}},
        {"the configuration replaced between its opening and its identification", "config.json", true, "identify",
         [](PosixPublication& test, HookedFileSystem&) {
             // The handle already open still refers to the old file, while the name now leads to
             // this one.
             test.write("other.json", "{\"b\": 2}");
             ASSERT_EQ(::rename(test.path("other.json").c_str(), test.path("config.json").c_str()), 0);
         },
         changed, {{"config.json", "{\"b\": 2}"}}},
        {"the configuration deleted", "config.json", true, "open_for_reading",
         [](PosixPublication& test, HookedFileSystem&) { ASSERT_EQ(::unlink(test.path("config.json").c_str()), 0); },
         changed, {{"config.json", std::nullopt}}},
        {"a directory of the chain swapped for another", "sub/config.json", true, "recheck_guard",
         [](PosixPublication& test, HookedFileSystem&) {
             // The path afterwards leads to a different directory holding an equal file, so
             // comparing the configuration would find nothing. Both copies must stay untouched.
             ASSERT_EQ(::rename(test.path("sub").c_str(), test.path("sub.old").c_str()), 0);
             ASSERT_EQ(::mkdir(test.path("sub").c_str(), 0755), 0);
             test.write("sub/config.json", "{}");
         },
         redirection, {{"sub/config.json", "{}"}, {"sub.old/config.json", "{}"}}},
        {"a directory of the chain replaced by a symbolic link", "sub/config.json", true, "recheck_guard",
         [](PosixPublication& test, HookedFileSystem&) {
             ASSERT_EQ(::rename(test.path("sub").c_str(), test.path("sub.old").c_str()), 0);
             // The link leads back to the very same directory and file; the edit is refused
             // because a link now stands in the chain.
             ASSERT_EQ(::symlink(test.path("sub.old").c_str(), test.path("sub").c_str()), 0);
         },
         redirection, {{"sub.old/config.json", "{}"}}},
        {"a new file created by someone else meanwhile", "config.json", false, "rename_temporary",
         [](PosixPublication& test, HookedFileSystem&) { test.write("config.json", "{\"other\": 1}"); }, changed,
         {{"config.json", "{\"other\": 1}"}}},
        {"the temporary file's name taken over by another file", "config.json", true, "check_location",
         take_over_temporary_name, redirection, {{"config.json", "{}"}}, changed},
        {"the temporary file's name taken over by a symbolic link just before the rename", "config.json", true,
         "rename_temporary",
         [](PosixPublication& test, HookedFileSystem& files) {
             const std::string name = files.temporary_names.back();
             move_temporary_away(test, name);
             // The link's target is a file of its own, so the row can check that nothing was
             // written through the link.
             test.write("intruder.json", "intruder");
             ASSERT_EQ(::symlink(test.path("intruder.json").c_str(), test.path(name).c_str()), 0);
         },
         changed, {{"config.json", "{}"}, {"intruder.json", "intruder"}}},
        {"the temporary file's name taken over by another file just before the rename", "config.json", true,
         "rename_temporary",
         take_over_temporary_name, changed, {{"config.json", "{}"}}},
        {"the temporary file's name taken over just before a new file's rename", "config.json", false,
         "rename_temporary",
         take_over_temporary_name, changed, {{"config.json", std::nullopt}}},
    };
    // Each row runs with a lease on the configuration (the caller owns the file or holds CAP_LEASE,
    // so a writer is seen at the re-check) and without one (the lock and the content re-check).
    // And each runs with a temporary file that is named from the start, and with one that gets its
    // name only just before the rename where the file system can make it so.
    enum class Lease { held, unavailable };
    enum class Naming { named, unnamed };
    bool first = true;
    for (const Case& row : cases) {
        for (const auto& [lease, naming] : {std::pair{Lease::held, Naming::named}, {Lease::unavailable, Naming::named},
                                            {Lease::held, Naming::unnamed}, {Lease::unavailable, Naming::unnamed}}) {
            // SetUp has prepared only the first combination. Standing before the `continue`
            // statements, this gives each later one a fresh directory, and it ends the previous
            // one with TearDown's check for leftover temporary files.
            if (!first) start_over();
            first = false;
            if (naming == Naming::unnamed && !makes_unnamed_files(root_)) continue;
            // Both optionals are local to the pass, so neither setting reaches the next
            // combination, even after a `continue`.
            std::optional<NamedTemporaryFiles> named_form;
            if (naming == Naming::named) named_form.emplace();
            const std::string description = std::string(row.description) +
                                            (lease == Lease::held ? ", with a lease" : ", without a lease") +
                                            (naming == Naming::named ? ", named" : ", unnamed");
            const char* message =
                naming == Naming::unnamed && row.unnamed_message != nullptr ? row.unnamed_message : row.message;
            if (std::string_view(row.file).starts_with("sub/")) {
                ASSERT_EQ(::mkdir(path("sub").c_str(), 0755), 0);
            }
            if (row.existing) write(row.file, "{}");
            std::optional<WithoutLeaseCapability> without_lease;
            if (lease == Lease::unavailable) {
                if (::geteuid() != 0) continue;  // only root can give the file away and drop CAP_LEASE
                if (row.existing) {
                    // A lease needs ownership of the file or CAP_LEASE. Root would still own the
                    // file without this step, so dropping the capability alone would not make the
                    // lease fail.
                    ASSERT_EQ(::chown(path(row.file).c_str(), 1234, 1234), 0);
                }
                without_lease.emplace();
                ASSERT_TRUE(without_lease->dropped());
            }
            HookedFileSystem files(platform_file_system());
            // The first opening for reading is the configuration's own; the hook waits for the second.
            int openings = 0;
            // Kept in one variable that the hook below uses by reference, so there is a single
            // "done" flag. `files` is handed over because the temporary names are known only when
            // the change runs.
            std::function<void(std::string_view)> change =
                before_once(row.operation, [&] { row.change(*this, files); });
            files.before = [&](std::string_view operation) {
                // Only openings are counted, as `&&` skips the increment for other operations.
                // Openings 1 and 2 return here, and the third, which reopens the configuration,
                // lets the change through.
                if (operation == "open_for_reading" && ++openings < 3) return;  // configuration, value file
                change(operation);
            };
            const Result<void> result = run_edit_transaction(set_request(row.file, "a", "1"), files);
            without_lease.reset();
            // A writer held up by the lease gets to write only after the edit has given it up.
            // Reading the files before this wait could still find the old "{}".
            writers.finish();
            EXPECT_EQ(outcome_text(result), message) << description;
            for (const auto& [file, bytes] : row.files_after) {
                EXPECT_EQ(read(file), bytes) << description << ": " << file;
            }
            // For the symbolic-link row the read follows the link to intruder.json, while the
            // `unlink` removes just the link. The name has to go before the directory is checked
            // for leftover temporary files.
            if (std::string_view(row.description).starts_with("the temporary file's name")) {
                // The file that took the name stays; ours, moved away by the intruder, is the intruder's.
                EXPECT_EQ(read(files.temporary_names.back()), "intruder") << description;
                ASSERT_EQ(::unlink(path(files.temporary_names.back()).c_str()), 0);
            }
        }
    }
}

}  // namespace
}  // namespace vellumtide::testing
