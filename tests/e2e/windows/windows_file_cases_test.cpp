// The Windows program on real files: new files and directories, replacement through the fallback
// rename, read-only files, non-ASCII names and keys, files held open by others, links, access rules.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdint>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "e2e/windows/windows_e2e_support.hpp"

namespace vellumtide::testing_support {
namespace {

namespace fs = std::filesystem;

// Runs the built program on real Windows files and checks edits, refusals and the survival of
// access rules. Plain cases sit in one table, while those that need a link, an open handle or a
// DACL are tests of their own, as their set-up may be impossible and then skips the test. The
// helpers that build such a set-up return nothing on success or a reason to skip, which is the
// contract of `prepare` in `run_windows_case`. Those reasons quote GetLastError, so the text must
// be made straight after the failing call, before another call can change it.
std::string last_error_text(const char* call) { return std::string(call) + " failed with " + std::to_string(GetLastError()); }

// Used as a `prepare` step, after the file's content has been written; the attribute set earlier
// would stop the layout from writing it.
std::optional<std::string> make_read_only(const fs::path& file) {
    if (!SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY)) return last_error_text("SetFileAttributesW");
    return std::nullopt;
}

TEST(WindowsEndToEnd, EditsOfFiles) {
    // The values follow the field order of `WindowsCase`. Leaving out the expected files, or
    // giving std::nullopt, demands that the directory stay as it was, which is how the refusals
    // also prove that nothing was written. Paths in arguments use backslashes, names in snapshots
    // use forward slashes.
    const WindowsCase cases[] = {
        {"an existing file is replaced (Wine answers FileRenameInfoEx with 87: the fallback rename runs)",
         set_arguments(L"jsonc", L"{dir}\\s.jsonc", L"/editor/size", L"{dir}\\v.json"),
         {{"s.jsonc", "{\r\n  // kept\r\n  \"editor\": { \"size\": 12 /* pt */ }\r\n}\r\n"}, {"v.json", " 14\n"}},
         0,
         "",
         DirectorySnapshot{{"s.jsonc", "{\r\n  // kept\r\n  \"editor\": { \"size\": 14 /* pt */ }\r\n}\r\n"},
                           {"v.json", " 14\n"}}},
        {"a TOML value is replaced in place",
         set_arguments(L"toml", L"{dir}\\s.toml", L"/server/port", L"{dir}\\v.toml"),
         {{"s.toml", "# kept\r\n[server]\r\nport = 8080 # web\r\n"}, {"v.toml", "9090"}},
         0,
         "",
         DirectorySnapshot{{"s.toml", "# kept\r\n[server]\r\nport = 9090 # web\r\n"}, {"v.toml", "9090"}}},
        {"a YAML value is replaced in place (libyaml linked into the .exe)",
         set_arguments(L"yaml", L"{dir}\\s.yaml", L"/server/port", L"{dir}\\v.yaml"),
         {{"s.yaml", "# kept\nserver:\n  port: 8080  # proxy\n"}, {"v.yaml", "9090\n"}},
         0,
         "",
         DirectorySnapshot{{"s.yaml", "# kept\nserver:\n  port: 9090  # proxy\n"}, {"v.yaml", "9090\n"}}},
        {"a new file in an existing directory",
         set_arguments(L"json", L"{dir}\\new.json", L"/a/b", L"{dir}\\v.json"),
         {{"v.json", "true"}},
         0,
         "",
         DirectorySnapshot{{"new.json", "{\"a\": {\"b\": true}}\n"}, {"v.json", "true"}}},
        {"missing directories are created from the outermost inwards",
         set_arguments(L"json", L"{dir}\\one\\two\\c.json", L"/a", L"{dir}\\v.json"),
         {{"v.json", "[1]"}},
         0,
         "",
         DirectorySnapshot{{"one", "<directory>"},
                           {"one/two", "<directory>"},
                           {"one/two/c.json", "{\"a\": [1]}\n"},
                           {"v.json", "[1]"}}},
        {"remove of a member",
         remove_arguments(L"json", L"{dir}\\c.json", L"/a"),
         {{"c.json", "{\"a\": 1, \"b\": 2}"}},
         0,
         "",
         DirectorySnapshot{{"c.json", "{ \"b\": 2}"}}},
        {"remove on a missing file creates nothing", remove_arguments(L"json", L"{dir}\\x\\c.json", L"/a"), {}, 0, ""},
        {"non-ASCII directories, file name and key",
         set_arguments(L"json", L"{dir}\\\u00dcn\u00efc\u00f8d\u00e9\\\u8a2d\u5b9a.json", L"/schl\u00fcssel/\u5024",
                       L"{dir}\\v.json"),
         {{"v.json", "\"\xE2\x82\xAC\""}},
         0,
         "",
         DirectorySnapshot{{"\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9", "<directory>"},
                           {"\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9/\xE8\xA8\xAD\xE5\xAE\x9A.json",
                            "{\"schl\xC3\xBCssel\": {\"\xE5\x80\xA4\": \"\xE2\x82\xAC\"}}\n"},
                           {"v.json", "\"\xE2\x82\xAC\""}}},
        {"a non-ASCII path in an error line is UTF-8 when standard error is redirected",
         remove_arguments(L"json", L"{dir}\\\u00e9t\u00e9\\c.json:x", L"/a"),
         {},
         1,
         "{dir}\\\xC3\xA9t\xC3\xA9\\c.json:x: " + redirection_refused},
        {"a read-only file refuses a change",
         set_arguments(L"json", L"{dir}\\c.json", L"/a", L"{dir}\\v.json"),
         {{"c.json", "{\"a\": 1}"}, {"v.json", "2"}},
         1,
         "{dir}\\c.json: configuration file is read-only\n",
         std::nullopt,
         [](const fs::path& d) { return make_read_only(d / "c.json"); }},
        {"an edit without change writes nothing, even to a read-only file",
         set_arguments(L"json", L"{dir}\\c.json", L"/a", L"{dir}\\v.json"),
         {{"c.json", "{\"a\": 1}"}, {"v.json", "1"}},
         0,
         "",
         std::nullopt,
         [](const fs::path& d) { return make_read_only(d / "c.json"); }},
        {"a directory at the configuration path",
         remove_arguments(L"json", L"{dir}\\c.json", L"/a"),
         {{"c.json", "<directory>"}},
         1,
         "{dir}\\c.json: " + redirection_refused},
        {"a plain file on the directory chain",
         remove_arguments(L"json", L"{dir}\\f\\c.json", L"/a"),
         {{"f", "x"}},
         1,
         "{dir}\\f\\c.json: " + redirection_refused},
        {"a missing value file",
         set_arguments(L"json", L"{dir}\\c.json", L"/a", L"{dir}\\v.json"),
         {{"c.json", "{}"}},
         1,
         "{dir}\\v.json: value file is missing\n"},
        {"a directory as the value file",
         set_arguments(L"json", L"{dir}\\c.json", L"/a", L"{dir}\\v"),
         {{"c.json", "{}"}, {"v", "<directory>"}},
         1,
         "{dir}\\v: expected a regular value file\n"},
    };
    // Failed expectations do not stop the loop, and each message carries the description, which
    // tells the cases apart.
    for (const WindowsCase& c : cases) run_windows_case(c);
}

TEST(WindowsEndToEnd, AFileHeldOpenForWritingByAnotherProcessIsInUse) {
    // Shared between the two callbacks: the first stores the handle, the second closes it after
    // the program has ended. A by-value HANDLE would leave the second with its own stale copy. The
    // test process plays the other process here.
    auto writer = std::make_shared<HANDLE>(INVALID_HANDLE_VALUE);
    // The handle grants every sharing mode, so it does not shut others out itself. What conflicts
    // is its write access, against an opener that does not share writing.
    run_windows_case({"another process writes the file",
                      remove_arguments(L"json", L"{dir}\\c.json", L"/a"),
                      {{"c.json", "{\"a\": 1}"}},
                      1,
                      "{dir}\\c.json: configuration changed or is in use\n",
                      std::nullopt,
                      [writer](const fs::path& d) -> std::optional<std::string> {
                          *writer = CreateFileW((d / "c.json").c_str(), GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, 0, nullptr);
                          // On this path the test is skipped before `after_run`, so the invalid
                          // handle is never passed to CloseHandle.
                          if (*writer == INVALID_HANDLE_VALUE) return last_error_text("CreateFileW");
                          return std::nullopt;
                      },
                      [writer] { CloseHandle(*writer); }});
}

TEST(WindowsEndToEnd, ASecondHardLinkIsRefused) {
    run_windows_case({"second hard link",
                      remove_arguments(L"json", L"{dir}\\c.json", L"/a"),
                      {{"c.json", "{\"a\": 1}"}},
                      1,
                      "{dir}\\c.json: " + redirection_refused,
                      std::nullopt,
                      [](const fs::path& d) -> std::optional<std::string> {
                          // The twin is made before the reference snapshot is taken, so the
                          // comparison also demands that both names still exist with their old
                          // content.
                          if (!CreateHardLinkW((d / "twin.json").c_str(), (d / "c.json").c_str(), nullptr)) {
                              return "Wine cannot make hard links here: " + last_error_text("CreateHardLinkW");
                          }
                          return std::nullopt;
                      }});
}

bool is_reparse_point(const fs::path& path) {
    // GetFileAttributesW describes the link itself and does not follow it, which is what makes
    // this check work on links.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // count as a reparse point.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// `flags` is 0 for a link to a file and SYMBOLIC_LINK_FLAG_DIRECTORY for one to a directory. The
// added flag lets an account without the symbolic link privilege create it where developer mode is
// on.
std::optional<std::string> make_symbolic_link(const fs::path& link, const wchar_t* target, DWORD flags) {
    if (!CreateSymbolicLinkW(link.c_str(), target, flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        return "Wine cannot make symbolic links here: " + last_error_text("CreateSymbolicLinkW");
    }
    // A success result is not enough: with no link in place the program would be tested against an
    // ordinary or missing file, and the expected refusal would fail for the wrong reason.
    if (!is_reparse_point(link)) return "Wine's CreateSymbolicLinkW reports success but makes no link (a stub)";
    return std::nullopt;
}

// The mount-point reparse data of a junction (REPARSE_DATA_BUFFER, which only the driver kit
// headers declare): substitute name "\??\<target>", then the print name, each NUL-terminated.
std::vector<unsigned char> junction_data(const std::wstring& target) {
    // The prefix makes it an NT path, so `target` has to be absolute, such as C:\r.
    const std::wstring substitute = L"\\??\\" + target;
    // Name lengths are in bytes and leave out the terminating NUL. For C:\r the substitute name
    // has 8 units, so 16 bytes, and the print name 4 units, so 8 bytes.
    const auto substitute_bytes = static_cast<USHORT>(substitute.size() * sizeof(wchar_t));
    const auto print_bytes = static_cast<USHORT>(target.size() * sizeof(wchar_t));
    // Here both terminators are counted: 16 + 2 + 8 + 2 = 28 bytes for C:\r.
    const USHORT path_bytes = substitute_bytes + sizeof(wchar_t) + print_bytes + sizeof(wchar_t);
    // The 8 added bytes are the four 16-bit offset and length fields, giving 36 in the example.
    const USHORT data_length = 8 + path_bytes;
    // Another 8 bytes go in front for the tag, the length and a reserved field, so the example
    // takes 44 bytes. Filling with zeros supplies the reserved field and both terminators, which
    // are not written below.
    std::vector<unsigned char> data(8 + data_length, 0);
    const auto put16 = [&](std::size_t at, USHORT value) { std::memcpy(data.data() + at, &value, 2); };
    const ULONG tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(data.data(), &tag, 4);
    // The stored length excludes the 8-byte header; storing the full buffer size would make the
    // data inconsistent.
    put16(4, data_length);
    put16(8, 0);                                      // SubstituteNameOffset
    put16(10, substitute_bytes);                      // SubstituteNameLength
    // Offsets count from the start of the names at byte 16, not from the start of the buffer: 18
    // in the example.
    put16(12, substitute_bytes + sizeof(wchar_t));    // PrintNameOffset
    put16(14, print_bytes);                           // PrintNameLength
    std::memcpy(data.data() + 16, substitute.data(), substitute_bytes);
    // Skips the substitute name and its NUL. In the example the print name starts at byte 34 and
    // ends at 42, with its terminator filling the last two bytes of the 44.
    std::memcpy(data.data() + 16 + substitute_bytes + sizeof(wchar_t), target.data(), print_bytes);
    return data;
}

std::optional<std::string> make_junction(const fs::path& junction, const fs::path& target) {
    // A junction is an existing empty directory that is given reparse data, so the directory comes
    // first.
    if (!CreateDirectoryW(junction.c_str(), nullptr)) return last_error_text("CreateDirectoryW");
    // FILE_FLAG_BACKUP_SEMANTICS is required to open a directory at all, and
    // FILE_FLAG_OPEN_REPARSE_POINT opens the directory itself instead of following a reparse point
    // on it.
    const HANDLE handle = CreateFileW(junction.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return last_error_text("CreateFileW");
    std::vector<unsigned char> data = junction_data(target.wstring());
    DWORD returned = 0;
    const BOOL made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()),
                                      nullptr, 0, &returned, nullptr);
    // The text is built before CloseHandle, which could replace the last error.
    const std::string failure = made ? "" : last_error_text("DeviceIoControl(FSCTL_SET_REPARSE_POINT)");
    CloseHandle(handle);
    if (!made) {
        // Without its reparse data this is just an empty directory, so it is taken away again.
        RemoveDirectoryW(junction.c_str());
        return "Wine cannot make junctions here: " + failure;
    }
    // Checked after the handle is closed, since a successful control call alone does not prove
    // that the directory now redirects.
    if (!is_reparse_point(junction)) return "Wine keeps no mount-point reparse point on the directory";
    return std::nullopt;
}

TEST(WindowsEndToEnd, ASymbolicLinkAsTheConfigurationFileIsRefused) {
    // The target c.json is relative and is resolved from the link's own directory. The expected
    // message names the link, not the file behind it.
    run_windows_case({"symbolic link to a file",
                      remove_arguments(L"json", L"{dir}\\link.json", L"/a"),
                      {{"c.json", "{\"a\": 1}"}},
                      1,
                      "{dir}\\link.json: " + redirection_refused,
                      std::nullopt,
                      [](const fs::path& d) { return make_symbolic_link(d / "link.json", L"c.json", 0); }});
}

TEST(WindowsEndToEnd, ADirectorySymbolicLinkOnTheChainIsRefused) {
    // The layout has only real/c.json, and `prepare` adds the link via beside it. The last path
    // component is then an ordinary file reached through a redirected parent, so the refusal must
    // come from looking at the chain.
    run_windows_case({"directory symbolic link on the chain",
                      set_arguments(L"json", L"{dir}\\via\\c.json", L"/a", L"{dir}\\v.json"),
                      {{"real/c.json", "{\"a\": 1}"}, {"v.json", "2"}},
                      1,
                      "{dir}\\via\\c.json: " + redirection_refused,
                      std::nullopt,
                      [](const fs::path& d) {
                          return make_symbolic_link(d / "via", L"real", SYMBOLIC_LINK_FLAG_DIRECTORY);
                      }});
}

TEST(WindowsEndToEnd, AJunctionOnTheChainIsRefused) {
    // Same layout as with the directory symbolic link, but a junction needs an absolute target, so
    // `d / "real"` is passed instead of the bare name.
    run_windows_case({"junction on the chain",
                      set_arguments(L"json", L"{dir}\\via\\c.json", L"/a", L"{dir}\\v.json"),
                      {{"real/c.json", "{\"a\": 1}"}, {"v.json", "2"}},
                      1,
                      "{dir}\\via\\c.json: " + redirection_refused,
                      std::nullopt,
                      [](const fs::path& d) { return make_junction(d / "via", d / "real"); }});
}

// The DACL of a file in its SDDL text ("D:..."), or nothing when it cannot be read.
std::optional<std::wstring> dacl_text(const fs::path& file) {
    DWORD needed = 0;
    // Asked with no buffer, the call is expected to fail and only report the size. If it cannot
    // even do that, `needed` stays 0 and there is nothing to read.
    GetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0) return std::nullopt;
    // 64-bit elements give the descriptor suitable alignment, which a byte vector would not
    // promise. The size is rounded up: 20 bytes need (20 + 7) / 8 = 3 elements, or 24 bytes.
    std::vector<std::uint64_t> descriptor((needed + 7) / 8);
    if (!GetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed)) {
        return std::nullopt;
    }
    wchar_t* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1,
                                                              DACL_SECURITY_INFORMATION, &text, nullptr)) {
        return std::nullopt;
    }
    // Copied first, because the text was allocated by the conversion and has to be released with
    // LocalFree.
    std::wstring result(text);
    LocalFree(text);
    return result;
}

// A SID that no account of the machine has, granted read access.
constexpr const wchar_t* granted_sid = L"S-1-5-21-1111-2222-3333-1001";

std::optional<std::string> grant_read_to_particular_sid(const fs::path& file) {
    // Two allow entries: file read (FR) for the particular SID, and full access (FA) for everyone
    // (WD). The second keeps the file open to the program and the test; the first is the mark to
    // look for after the edit.
    const std::wstring sddl = std::wstring(L"D:(A;;FR;;;") + granted_sid + L")(A;;FA;;;WD)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        return last_error_text("ConvertStringSecurityDescriptorToSecurityDescriptorW");
    }
    const BOOL set = SetFileSecurityW(file.c_str(), DACL_SECURITY_INFORMATION, descriptor);
    // The descriptor is no longer needed whether or not the call worked, but its result and error
    // matter below, so nothing else should come between.
    LocalFree(descriptor);
    if (!set) return "Wine cannot set a DACL here: " + last_error_text("SetFileSecurityW");
    // The list is read back because success in setting it does not prove it was stored. Without
    // this check, a file system that drops the entry would look like a program that lost it.
    const std::optional<std::wstring> kept = dacl_text(file);
    if (!kept || kept->find(granted_sid) == std::wstring::npos) {
        return "Wine does not keep a DACL set on a file: it reads back " +
               (kept ? std::string(kept->begin(), kept->end()) : std::string("no DACL")) +
               ", made from the Unix permission bits";
    }
    return std::nullopt;
}

TEST(WindowsEndToEnd, TheDaclOfTheReplacedFileSurvivesAnEdit) {
    // Both objects are shared with the callbacks: `prepare` fills in the path, `after_run` uses it
    // and leaves the text for the checks at the end of the test.
    auto file = std::make_shared<fs::path>();
    auto dacl_after = std::make_shared<std::optional<std::wstring>>();
    // The list has to be read in `after_run`, while the temporary directory, a local of
    // `run_windows_case`, still exists. The edit from 1 to 2 makes sure the file is really
    // rewritten; an edit without change would prove nothing.
    run_windows_case({"a DACL granting a particular SID read access",
                      set_arguments(L"json", L"{dir}\\c.json", L"/a", L"{dir}\\v.json"),
                      {{"c.json", "{\"a\": 1}"}, {"v.json", "2"}},
                      0,
                      "",
                      DirectorySnapshot{{"c.json", "{\"a\": 2}"}, {"v.json", "2"}},
                      [file](const fs::path& d) {
                          *file = d / "c.json";
                          return grant_read_to_particular_sid(*file);
                      },
                      [file, dacl_after] { *dacl_after = dacl_text(*file); }});
    // A skip inside `run_windows_case` only leaves that function. `after_run` has then not run, so
    // the checks below would fail on an empty result.
    if (IsSkipped()) return;
    // ASSERT ends the test here if the list could not be read, since the next line dereferences
    // it.
    ASSERT_TRUE(dacl_after->has_value());
    // Only the SID is searched for, so other differences in how the system writes the list do not
    // fail the test.
    EXPECT_NE((*dacl_after)->find(granted_sid), std::wstring::npos);
}

}  // namespace
}  // namespace vellumtide::testing_support
