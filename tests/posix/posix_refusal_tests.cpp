// What the POSIX layer refuses on a real file system: links, second hard links, FIFOs,
// directories and files in the wrong places. None of these changes a byte or leaves a file behind.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>

#include "posix/posix_fixture.hpp"

namespace vellumtide::testing {
namespace {

// Puts links, sockets, FIFOs, directories and devices where an edit expects plain files, runs the
// edit and compares the refusal with the expected text. The table test does this row by row: two
// ordinary files are written, the row adds its obstacle, and one shared loop runs the request and
// checks the message, the path in the error and what is left on disk. Separate tests cover device
// files and a configuration locked through another descriptor, where the edit is repeated after
// the lock is gone to see it succeed.
constexpr const char* redirection = "configuration path uses an unsupported Windows destination or redirection";

// Which path the failure is about.
enum class Shown { configuration, value_file };

// A listening place for a Unix socket at `path`; the socket itself is closed again.
bool bind_socket(const std::string& path) {
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be shorter than sun_path so that a terminating zero still fits. A longer one
    // gives false, which the calling row reports through ASSERT_TRUE.
    if (socket < 0 || path.size() >= sizeof address.sun_path) return false;
    // copy writes no terminator; the zeroed address supplies it.
    path.copy(address.sun_path, path.size());
    // bind creates the socket's entry in the file system, and that entry stays after the
    // descriptor is closed. No listen is needed, as the cases depend just on the file type.
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return bound;
}

class PosixRefusals : public PosixTest {};

TEST_F(PosixRefusals, RefusesRedirectionsAndIrregularFiles) {
    struct Case {
        const char* description;
        // Runs after real.json and value.json are written, so a row can link to them. It returns
        // void because the ASSERT_ macros need that.
        std::function<void(PosixRefusals&)> arrange;
        const char* file;        // the configuration path, relative
        const char* value_file;  // relative; the value file holds 1 unless arranged otherwise
        const char* message;
        // Decides whether the error must carry the value file's path or no path at all.
        Shown shown;
        const char* never_created = nullptr;  // relative; must not exist afterwards
    };
    // Except for the parent name row, the value file rows keep real.json as a usable
    // configuration, so the refusal can be put down to the value file.
    const std::vector<Case> cases = {
        {"the configuration is a symbolic link",
         [](PosixRefusals& test) { ASSERT_EQ(::symlink(test.path("real.json").c_str(), test.path("link.json").c_str()), 0); },
         "link.json", "value.json", redirection, Shown::configuration},
        {"a dangling symbolic link in the configuration's place",
         [](PosixRefusals& test) { ASSERT_EQ(::symlink(test.path("nowhere.json").c_str(), test.path("link.json").c_str()), 0); },
         "link.json", "value.json", redirection, Shown::configuration},
        {"a directory on the chain is a symbolic link",
         [](PosixRefusals& test) {
             // The directory comes first, since the file is written into it and the link then
             // gives a second way to that file.
             ASSERT_EQ(::mkdir(test.path("real").c_str(), 0755), 0);
             test.write("real/config.json", "{}");
             ASSERT_EQ(::symlink(test.path("real").c_str(), test.path("linked").c_str()), 0);
         },
         "linked/config.json", "value.json", redirection, Shown::configuration},
        {"a linked directory on the chain, with directories still to create behind it",
         [](PosixRefusals& test) {
             // real stays empty here. Creating the absent directory linked/new through the link
             // would make real/new, so the row checks that this name does not exist after the
             // refusal.
             ASSERT_EQ(::mkdir(test.path("real").c_str(), 0755), 0);
             ASSERT_EQ(::symlink(test.path("real").c_str(), test.path("linked").c_str()), 0);
         },
         "linked/new/config.json", "value.json", redirection, Shown::configuration, "real/new"},
        {"the configuration has a second hard link",
         [](PosixRefusals& test) { ASSERT_EQ(::link(test.path("real.json").c_str(), test.path("second.json").c_str()), 0); },
         "real.json", "value.json", redirection, Shown::configuration},
        {"a FIFO in the configuration's place",
         [](PosixRefusals& test) { ASSERT_EQ(::mkfifo(test.path("fifo.json").c_str(), 0644), 0); },
         "fifo.json", "value.json", redirection, Shown::configuration},
        {"a socket in the configuration's place",
         [](PosixRefusals& test) { ASSERT_TRUE(bind_socket(test.path("socket.json"))); }, "socket.json", "value.json",
         redirection, Shown::configuration},
        {"the value file is a socket",
         [](PosixRefusals& test) { ASSERT_TRUE(bind_socket(test.path("value.socket"))); }, "real.json",
         "value.socket", "expected a regular value file", Shown::value_file},
        {"a directory at the configuration path",
         [](PosixRefusals& test) { ASSERT_EQ(::mkdir(test.path("dir.json").c_str(), 0755), 0); },
         "dir.json", "value.json", redirection, Shown::configuration},
        {"a file where the chain needs a directory", [](PosixRefusals&) {}, "real.json/config.json", "value.json",
         redirection, Shown::configuration},
        {"a parent name in the configuration path", [](PosixRefusals&) {}, "sub/../real.json", "value.json",
         redirection, Shown::configuration},
        {"the value file is a directory",
         [](PosixRefusals& test) { ASSERT_EQ(::mkdir(test.path("value.d").c_str(), 0755), 0); }, "real.json",
         "value.d", "expected a regular value file", Shown::value_file},
        {"the value file is a FIFO",
         [](PosixRefusals& test) { ASSERT_EQ(::mkfifo(test.path("value.fifo").c_str(), 0644), 0); }, "real.json",
         "value.fifo", "expected a regular value file", Shown::value_file},
        {"a parent name in the value path", [](PosixRefusals&) {}, "real.json", "sub/../value.json", redirection,
         Shown::value_file},
        {"the value file is missing", [](PosixRefusals&) {}, "real.json", "absent.json", "value file is missing",
         Shown::value_file},
        {"the value file lies below a plain file", [](PosixRefusals&) {}, "real.json", "real.json/value.json",
         "value file is missing", Shown::value_file},
        {"the value file is a symbolic link",
         [](PosixRefusals& test) { ASSERT_EQ(::symlink(test.path("value.json").c_str(), test.path("value.link").c_str()), 0); },
         "real.json", "value.link", "expected a regular value file", Shown::value_file},
    };
    for (const Case& row : cases) {
        // Rows reuse names: the first two both create link.json, and symlink fails on a name that
        // exists. The first row needs no reset because SetUp has just run for it.
        if (&row != &cases.front()) start_over();
        // Both files must exist before arrange: the hard link row calls link on real.json, which
        // fails without it.
        write("real.json", "{}");
        write("value.json", "1");
        row.arrange(*this);
        EditRequest request = set_request(row.file, "a", "1", "value.json");
        // Replaces the value.json given above with the row's own path. In the parent name rows
        // nothing creates sub, yet the expected text is the redirection one and not "value file is
        // missing", so the name itself has to be refused.
        request.value_file = path(row.value_file);
        const Result<void> result = run(request);
        // Fatal, because the lines below read error(), which a successful result does not have.
        ASSERT_FALSE(result) << row.description;
        EXPECT_STREQ(result.error().message.text(), row.message) << row.description;
        // A configuration failure carries no path, while a value file failure names the file
        // exactly as the request gave it.
        switch (row.shown) {
            case Shown::configuration:
                EXPECT_FALSE(result.error().path) << row.description;
                break;
            case Shown::value_file:
                EXPECT_EQ(result.error().path, request.value_file) << row.description;
                break;
        }
        // In the link rows that lead to real.json, this is the file behind the link: an edit that
        // followed it would leave {"a": 1} here.
        EXPECT_EQ(read("real.json"), "{}") << row.description;
        if (row.never_created != nullptr) {
            // access returns 0 for a path that exists, so any other result means the directory was
            // not made.
            EXPECT_NE(::access(path(row.never_created).c_str(), F_OK), 0) << row.description;
        }
        // A refusal must also clean up after itself, or happen before a temporary file is made.
        EXPECT_EQ(temporary_files(), std::vector<std::string>()) << row.description;
    }
}

// The file type has to be checked before the contents are read. If that order were lost, this test
// would hang instead of failing.
TEST_F(PosixRefusals, ADeviceValueFileIsNotARegularFile) {
    write("config.json", "{}");
    EditRequest request = set_request("config.json", "a", "1");
    request.value_file = "/dev/zero";  // reading it would never end
    const Result<void> result = run(request);
    ASSERT_FALSE(result);
    EXPECT_STREQ(result.error().message.text(), "expected a regular value file");
    EXPECT_EQ(read("config.json"), "{}");
}

TEST_F(PosixRefusals, ADeviceAtTheConfigurationPathIsRefused) {
    for (const char* device : {"/dev/null", "/dev/zero", "/dev/tty"}) {
        // A device can be absent, for example in a container, and is then skipped, as a missing
        // path would test something else.
        if (::access(device, F_OK) != 0) continue;
        EditRequest request = set_request("config.json", "a", "1");
        // Replaces the path under the test directory with the absolute device path; config.json is
        // not created in this test.
        request.file = device;
        EXPECT_EQ(outcome_text(run(request)), redirection) << device;
    }
}

TEST_F(PosixRefusals, AFileHeldByAnotherEditorIsInUse) {
    write("config.json", "{}");
    // Read access is enough for an exclusive flock, so the lock is held without a writer having
    // the file open.
    const int held = ::open(path("config.json").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // A flock belongs to the open file, not to the process. The edit opens the file anew and so
    // meets this lock even though both run in one process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(outcome_text(set("config.json", "a", "1")), "configuration changed or is in use");
    EXPECT_EQ(read("config.json"), "{}");
    ::close(held);
    // The same request now succeeds: closing the descriptor released the lock, which shows that
    // the lock caused the refusal.
    EXPECT_EQ(outcome_text(set("config.json", "a", "1")), "success");
    EXPECT_EQ(read("config.json"), "{\"a\": 1}");
}

}  // namespace
}  // namespace vellumtide::testing
