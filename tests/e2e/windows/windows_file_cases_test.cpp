// The Windows program on real files: new files and directories, replacement through the fallback
// rename, read-only files, non-ASCII names and keys, files held open by others, links, access rules.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <memory>

#include "e2e/windows/windows_e2e_support.hpp"

namespace vellumtide::testing_support {
namespace {

namespace fs = std::filesystem;

std::string last_error_text(const char* call) { return std::string(call) + " failed with " + std::to_string(GetLastError()); }

std::optional<std::string> make_read_only(const fs::path& file) {
    if (!SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY)) return last_error_text("SetFileAttributesW");
    return std::nullopt;
}

TEST(WindowsEndToEnd, EditsOfFiles) {
    const WindowsCase cases[] = {
        {"an existing file is replaced (Wine answers FileRenameInfoEx with 87: the fallback rename runs)",
         set_arguments(L"jsonc", L"{dir}\\s.jsonc", L"/editor/size", L"{dir}\\v.json"),
         {{"s.jsonc", "{\r\n  // kept\r\n  \"editor\": { \"size\": 12 /* pt */ }\r\n}\r\n"}, {"v.json", " 14\n"}},
         0,
         "",
         DirectorySnapshot{{"s.jsonc", "{\r\n  // kept\r\n  \"editor\": { \"size\": 14 /* pt */ }\r\n}\r\n"},
                           {"v.json", " 14\n"}}},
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
    for (const WindowsCase& c : cases) run_windows_case(c);
}

TEST(WindowsEndToEnd, AFileHeldOpenForWritingByAnotherProcessIsInUse) {
    auto writer = std::make_shared<HANDLE>(INVALID_HANDLE_VALUE);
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
                          if (!CreateHardLinkW((d / "twin.json").c_str(), (d / "c.json").c_str(), nullptr)) {
                              return "Wine cannot make hard links here: " + last_error_text("CreateHardLinkW");
                          }
                          return std::nullopt;
                      }});
}

std::optional<std::string> make_symbolic_link(const fs::path& link, const wchar_t* target, DWORD flags) {
    if (CreateSymbolicLinkW(link.c_str(), target, flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        return std::nullopt;
    }
    return "Wine cannot make symbolic links here: " + last_error_text("CreateSymbolicLinkW");
}

TEST(WindowsEndToEnd, ASymbolicLinkAsTheConfigurationFileIsRefused) {
    run_windows_case({"symbolic link to a file",
                      remove_arguments(L"json", L"{dir}\\link.json", L"/a"),
                      {{"c.json", "{\"a\": 1}"}},
                      1,
                      "{dir}\\link.json: " + redirection_refused,
                      std::nullopt,
                      [](const fs::path& d) { return make_symbolic_link(d / "link.json", L"c.json", 0); }});
}

TEST(WindowsEndToEnd, ADirectorySymbolicLinkOnTheChainIsRefused) {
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

}  // namespace
}  // namespace vellumtide::testing_support
