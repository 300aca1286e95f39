// Access rules on a real file system: a replaced file keeps its owner, group, mode and ACL; a new
// file gets what its directory gives any new file; an editor that may not keep the owner is refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "posix/posix_fixture.hpp"

namespace vellumtide::testing {
namespace {

// Edits files in a temporary directory and compares owner, group, mode bits and raw ACL bytes. A
// replaced file is compared with its own state before the edit, a new file with a reference file
// created in the same directory. Tests that give files away or act as another user need root and
// are skipped without it. Edits by another user run in a child process, so the test itself stays
// root and can inspect and clean up afterwards.
constexpr const char* access_acl = "system.posix_acl_access";
constexpr const char* default_acl = "system.posix_acl_default";

// An ACL in the kernel's extended-attribute form: a version, then (tag, permissions, id) entries
// sorted by tag.
std::string acl_blob(std::uint32_t named_user, std::uint32_t named_group) {
    // Two 16-bit members and one 32-bit member fill 8 bytes without padding, so the array can be
    // copied into the blob as it stands.
    struct Entry {
        std::uint16_t tag;
        std::uint16_t permissions;
        std::uint32_t id;
    };
    // The id of entries that name no particular user or group.
    constexpr std::uint32_t undefined = 0xFFFFFFFF;
    // The mask caps the named user, the owning group and the named group. With such an ACL the
    // group bits of the mode show the mask, so a file that carries this one reads as 0660.
    const Entry entries[] = {
        {0x01, 6, undefined},   // owner: rw
        {0x02, 4, named_user},  // named user: r
        {0x04, 4, undefined},   // owning group: r
        {0x08, 6, named_group}, // named group: rw
        {0x10, 6, undefined},   // mask: rw
        {0x20, 0, undefined},   // others: none
    };
    // 4 bytes of version and six entries of 8 bytes make 52 bytes.
    std::string blob(4 + sizeof entries, '\0');
    const std::uint32_t version = 2;
    std::memcpy(blob.data(), &version, 4);
    std::memcpy(blob.data() + 4, entries, sizeof entries);
    return blob;
}

// Gives nullopt on any failure of getxattr, which covers a file without this ACL as well as a
// value over 1024 bytes.
std::optional<std::string> read_acl(const std::string& path, const char* name) {
    std::string value(1024, '\0');
    const ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
    if (size < 0) return std::nullopt;
    // Cuts the buffer to the bytes received, so that two results can be compared with ==.
    value.resize(static_cast<std::size_t>(size));
    return value;
}

class PosixAccessRules : public PosixTest {
protected:
    // Sets an ACL, or skips the test where this file system keeps none.
    void set_acl_or_skip(const std::string& path, const char* name, const std::string& blob) {
        if (::setxattr(path.c_str(), name, blob.data(), blob.size(), 0) != 0) {
            GTEST_SKIP() << "POSIX ACLs cannot be set here: " << std::strerror(errno);
        }
    }

    // A file made the plain way in `directory`, to compare a new configuration file with.
    std::string reference_file(std::string_view directory) {
        const std::string reference = path(std::string(directory) + "/reference");
        // Asks for 0666 and leaves the rest to the umask or the directory's default ACL. O_EXCL
        // makes a leftover reference file an error, so callers remove it before asking for another
        // in the same directory.
        const int descriptor = ::open(reference.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        EXPECT_GE(descriptor, 0);
        ::close(descriptor);
        return reference;
    }
};

TEST_F(PosixAccessRules, AReplacedFileKeepsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
    struct Case {
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    const Case cases[] = {{1234, 5678, 0640}, {0, 0, 0600}, {4321, 0, 0604}, {1234, 1234, 02664}, {0, 5678, 0777}};
    for (const Case& row : cases) {
        // The mode is printed in decimal: 0640 shows as 416.
        const std::string description = "owner " + std::to_string(row.owner) + ", mode " + std::to_string(row.mode);
        write("config.json", "{}");
        // The owner is set before the mode, because a change of owner can clear the set-user-ID
        // and set-group-ID bits.
        ASSERT_EQ(::chown(path("config.json").c_str(), row.owner, row.group), 0);
        ASSERT_EQ(::chmod(path("config.json").c_str(), row.mode), 0);
        // An edit in place would keep the inode number; a new file written while the old one still
        // exists must have another.
        const ino_t before = status("config.json").st_ino;
        ASSERT_EQ(outcome_text(set("config.json", "a", "1")), "success") << description;
        const struct stat after = status("config.json");
        EXPECT_NE(after.st_ino, before) << description << ": the file was not replaced";
        EXPECT_EQ(after.st_uid, row.owner) << description;
        EXPECT_EQ(after.st_gid, row.group) << description;
        EXPECT_EQ(after.st_mode & 07777, row.mode) << description;
        ASSERT_EQ(::unlink(path("config.json").c_str()), 0);
    }
}

TEST_F(PosixAccessRules, AReplacedFileKeepsItsAccessAcl) {
    write("config.json", "{}");
    set_acl_or_skip(path("config.json"), access_acl, acl_blob(1234, 5678));
    // The ACL is read back and not taken from the blob, so the comparison is between two answers
    // of the kernel.
    const std::optional<std::string> wanted = read_acl(path("config.json"), access_acl);
    const mode_t mode = status("config.json").st_mode & 07777;
    ASSERT_TRUE(wanted);
    ASSERT_EQ(outcome_text(set("config.json", "a", "1")), "success");
    EXPECT_EQ(read_acl(path("config.json"), access_acl), wanted);
    EXPECT_EQ(status("config.json").st_mode & 07777, mode);
}

TEST_F(PosixAccessRules, AReplacedFileWithoutAclGetsNoneFromItsDirectory) {
    write("config.json", "{}");
    ASSERT_EQ(::chmod(path("config.json").c_str(), 0640), 0);
    // The default ACL is set after config.json was written, so the file has no ACL of its own, yet
    // any file created beside it from now on inherits one. The replacement must not keep that.
    set_acl_or_skip(root_, default_acl, acl_blob(1234, 5678));
    ASSERT_EQ(outcome_text(set("config.json", "a", "1")), "success");
    EXPECT_EQ(read_acl(path("config.json"), access_acl), std::nullopt);
    EXPECT_EQ(status("config.json").st_mode & 07777, 0640u);
}

TEST_F(PosixAccessRules, ANewFileGetsWhatItsDirectoryGivesUnderEachUmask) {
    // 022 leaves 0644 of 0666, while 0277 leaves 0400, a file that even its owner may not open for
    // writing; the edit must succeed there too.
    for (const mode_t mask : {022, 077, 002, 0, 0277}) {
        const std::string description = "umask " + std::to_string(mask);
        // The umask belongs to the whole process, so the edit and the reference file share it, and
        // it is put back before the first assertion that could leave the test.
        const mode_t previous = ::umask(mask);
        const Result<void> result = set("new.json", "a", "1");
        const std::string reference = reference_file(".");
        ::umask(previous);
        ASSERT_EQ(outcome_text(result), "success") << description;
        struct stat expected {};
        ASSERT_EQ(::stat(reference.c_str(), &expected), 0);
        EXPECT_EQ(status("new.json").st_mode & 07777, 0666 & ~mask) << description;
        EXPECT_EQ(status("new.json").st_mode & 07777, expected.st_mode & 07777) << description;
        ASSERT_EQ(::unlink(path("new.json").c_str()), 0);
        ASSERT_EQ(::unlink(reference.c_str()), 0);
    }
}

TEST_F(PosixAccessRules, ANewFileInheritsTheDirectoryDefaultAcl) {
    ASSERT_EQ(::mkdir(path("shared").c_str(), 0755), 0);
    set_acl_or_skip(path("shared"), default_acl, acl_blob(1234, 5678));
    ASSERT_EQ(outcome_text(set("shared/new.json", "a", "1")), "success");
    const std::string reference = reference_file("shared");
    // Checked on its own first, because two missing ACLs would compare as equal in the next line.
    EXPECT_TRUE(read_acl(path("shared/new.json"), access_acl));
    EXPECT_EQ(read_acl(path("shared/new.json"), access_acl), read_acl(reference, access_acl));
    EXPECT_EQ(status("shared/new.json").st_mode & 07777, status("shared/reference").st_mode & 07777);
    ASSERT_EQ(::unlink(reference.c_str()), 0);
}

// Runs one "set" in a child process as `user` and reports its message.
std::string set_as_user(PosixTest& test, uid_t user, const EditRequest& request) {
    // become_user gives up root for good, so it happens in a child. The request was built by the
    // caller, and its value file already exists.
    const ChildOutcome outcome = run_in_child([&] {
        if (!become_user(user)) return std::string("could not become the user");
        return outcome_text(test.run(request));
    });
    // A child that crashed or exited with an error yields a text that no caller expects, so it
    // cannot pass for a result.
    return outcome.exited_normally() ? outcome.text : "child failed";
}

TEST_F(PosixAccessRules, AnEditorThatCannotKeepTheOwnerIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "switching to other users needs root";
    constexpr uid_t editor = 2000;
    // mkdtemp makes the directory with mode 0700, which would keep the editor from reaching
    // anything below it.
    ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(path("shared").c_str(), 0777), 0);
    // The umask cuts the mode given to mkdir, 0777 to 0755 under 022, and the editor needs write
    // permission here to create and rename files.
    ASSERT_EQ(::chmod(path("shared").c_str(), 0777), 0);
    struct Case {
        const char* description;
        uid_t owner;
        mode_t mode;
        const char* message;
        const char* bytes_after;
    };
    // The editor could write to the first file in place, but a replacement would belong to user
    // 2000, and without root it cannot be given to 3000. The edit is refused and the bytes stay as
    // they were.
    const Case cases[] = {
        {"a file of another owner, writable by the editor", 3000, 0666,
         "could not preserve configuration access rules", "{}"},
        {"the editor's own file", editor, 0640, "success", "{\"a\": 1}"},
    };
    for (const Case& row : cases) {
        write("shared/config.json", "{}");
        ASSERT_EQ(::chown(path("shared/config.json").c_str(), row.owner, row.owner), 0);
        ASSERT_EQ(::chmod(path("shared/config.json").c_str(), row.mode), 0);
        const EditRequest request = set_request("shared/config.json", "a", "1", "shared/value.json");
        // The value file was written by root under the current umask; this makes sure that the
        // editor can read it.
        ASSERT_EQ(::chmod(path("shared/value.json").c_str(), 0644), 0);
        EXPECT_EQ(set_as_user(*this, editor, request), row.message) << row.description;
        EXPECT_EQ(read("shared/config.json"), row.bytes_after) << row.description;
        EXPECT_EQ(status("shared/config.json").st_uid, row.owner) << row.description;
        EXPECT_EQ(status("shared/config.json").st_mode & 07777, row.mode) << row.description;
        ASSERT_EQ(::unlink(path("shared/config.json").c_str()), 0);
    }
}

TEST_F(PosixAccessRules, ADirectoryThatMayBePassedButNotListedIsNoObstacle) {
    if (::geteuid() != 0) GTEST_SKIP() << "switching to another user needs root";
    constexpr uid_t editor = 2000;
    // The test directory, owned by root, may be passed through but not listed by the editor, as
    // home directories often are; the editor owns the directory and the file below it.
    ASSERT_EQ(::chmod(root_.c_str(), 0711), 0);
    ASSERT_EQ(::mkdir(path("home").c_str(), 0711), 0);
    ASSERT_EQ(::mkdir(path("home/editor").c_str(), 0755), 0);
    ASSERT_EQ(::chown(path("home/editor").c_str(), editor, editor), 0);
    write("home/editor/config.json", "{}");
    ASSERT_EQ(::chown(path("home/editor/config.json").c_str(), editor, editor), 0);
    const EditRequest request = set_request("home/editor/config.json", "a", "1", "home/editor/value.json");
    // set_request wrote this file as root, so it is handed to the editor like the configuration
    // file.
    ASSERT_EQ(::chown(path("home/editor/value.json").c_str(), editor, editor), 0);
    EXPECT_EQ(set_as_user(*this, editor, request), "success");
    EXPECT_EQ(read("home/editor/config.json"), "{\"a\": 1}");
    EXPECT_EQ(status("home/editor/config.json").st_uid, editor);
}

}  // namespace
}  // namespace vellumtide::testing
