// The Windows program on the path forms it accepts and refuses: verbatim and device prefixes,
// UNC paths, reserved device names, trailing dots and spaces, streams, relative paths, slashes.
#include <gtest/gtest.h>

#include <windows.h>

#include "e2e/program_runner.hpp"
#include "e2e/windows/windows_e2e_support.hpp"

namespace vellumtide::testing_support {
namespace {

namespace fs = std::filesystem;

// Starting directory of the edit and refusal cases. The value 2 differs from the 1 under /a, so a
// set that works has to alter the file; configuration_edited differs from it in that one digit,
// with v.json untouched.
const DirectorySnapshot configuration_and_value = {{"c.json", "{\"a\": 1}"}, {"v.json", "2"}};
const DirectorySnapshot configuration_edited = {{"c.json", "{\"a\": 2}"}, {"v.json", "2"}};

// A set of /a to the value file, on the configuration path given.
WindowsCase edit_of(const char* description, const std::wstring& file) {
    // The path goes into the arguments as given, with {dir} still plain text, while the expected
    // snapshot stays the same for each spelling. A path form that led to some other file would
    // leave c.json at 1 and fail the comparison.
    return {description, set_arguments(L"json", file, L"/a", L"{dir}\\v.json"), configuration_and_value, 0, "",
            configuration_edited};
}

// A set of /a that creates the file of the given name.
WindowsCase creation_of(const char* description, const std::wstring& file, const char* created_name) {
    // The directory starts with v.json alone, so the target does not exist yet. A newly written
    // text ends in a line feed, which an edit of the existing c.json does not add. The snapshot is
    // keyed by bare names, hence the separate created_name: {dir}\COM10.json is expected as
    // COM10.json.
    DirectorySnapshot after = {{"v.json", "2"}, {created_name, "{\"a\": 2}\n"}};
    return {description, set_arguments(L"json", file, L"/a", L"{dir}\\v.json"), {{"v.json", "2"}}, 0, "", after};
}

// A refused path: nothing changes and the line names the path as it was given.
WindowsCase refusal_of(const char* description, const std::wstring& file, const std::string& shown) {
    // Exit status 1 marks a path that is absolute but not acceptable. The expected text is passed
    // apart from the wide path because the two can differ: a tab in the path is shown as a
    // backslash and a t, and the superscript one as its UTF-8 bytes C2 B9.
    return {description, set_arguments(L"json", file, L"/a", L"{dir}\\v.json"), configuration_and_value, 1,
            shown + ": " + redirection_refused};
}

// A path that is not absolute counts as wrong usage: exit status 2 instead of 1, and the usage
// lines follow the message.
WindowsCase usage_refusal_of(const char* description, const std::wstring& file, const std::string& shown) {
    return {description, set_arguments(L"json", file, L"/a", L"{dir}\\v.json"), configuration_and_value, 2,
            shown + ": file paths must be absolute\n" + usage_lines};
}

TEST(WindowsEndToEnd, AcceptedPathForms) {
    // The first five rows are spellings of the same c.json. The others are near misses of device
    // names: COM10 has two characters after COM, console and NULL run on past the device word, and
    // a.nul has it after the dot. Compare nul.json among the refusals, where the device word
    // stands before the dot.
    const WindowsCase cases[] = {
        edit_of("drive form with backslashes", L"{dir}\\c.json"),
        edit_of("verbatim form", L"\\\\?\\{dir}\\c.json"),
        edit_of("forward slashes", L"{dir}/c.json"),
        edit_of("repeated separators", L"{dir}\\\\c.json"),
        edit_of("dot name skipped in the drive form", L"{dir}\\.\\c.json"),
        creation_of("COM followed by two characters is a plain name", L"{dir}\\COM10.json", "COM10.json"),
        creation_of("a name that only starts with a device name", L"{dir}\\console.json", "console.json"),
        creation_of("NULL is not NUL", L"{dir}\\NULL", "NULL"),
        creation_of("a device name as the extension", L"{dir}\\a.nul", "a.nul"),
    };
    for (const WindowsCase& c : cases) run_windows_case(c);
}

TEST(WindowsEndToEnd, RefusedPathForms) {
    // A verbatim prefix turns off the usual Windows path clean-up, so a dot name or a slash behind
    // it would be taken literally; that is why the dot name passes in the drive form and fails
    // here. In ordinary paths Windows drops trailing dots and spaces, so "c.json." would silently
    // mean c.json. The Q: row relies on a machine without that drive. C:c.json depends on the
    // current directory of drive C and \c.json on the current drive, so both are usage errors.
    const WindowsCase cases[] = {
        refusal_of("dot name in the verbatim form", L"\\\\?\\{dir}\\.\\c.json", "\\\\?\\{dir}\\.\\c.json"),
        refusal_of("parent reference", L"{dir}\\x\\..\\c.json", "{dir}\\x\\..\\c.json"),
        refusal_of("device prefix", L"\\\\.\\{dir}\\c.json", "\\\\.\\{dir}\\c.json"),
        refusal_of("UNC path", L"\\\\localhost\\share\\c.json", "\\\\localhost\\share\\c.json"),
        refusal_of("UNC path with slashes", L"//localhost/share/c.json", "//localhost/share/c.json"),
        refusal_of("verbatim UNC path", L"\\\\?\\UNC\\localhost\\share\\c.json", "\\\\?\\UNC\\localhost\\share\\c.json"),
        refusal_of("verbatim volume name", L"\\\\?\\Volume{00000000-0000-0000-0000-000000000000}\\c.json",
                   "\\\\?\\Volume{00000000-0000-0000-0000-000000000000}\\c.json"),
        refusal_of("device name CON", L"{dir}\\CON", "{dir}\\CON"),
        refusal_of("device name with an extension", L"{dir}\\nul.json", "{dir}\\nul.json"),
        refusal_of("device name in mixed case", L"{dir}\\Com1.yaml", "{dir}\\Com1.yaml"),
        refusal_of("device name with superscript digit", L"{dir}\\lpt\u00b9", "{dir}\\lpt\xC2\xB9"),
        refusal_of("device name before spaces and an extension", L"{dir}\\con .txt", "{dir}\\con .txt"),
        refusal_of("console output device", L"{dir}\\conout$", "{dir}\\conout$"),
        refusal_of("device name as a directory", L"{dir}\\aux\\c.json", "{dir}\\aux\\c.json"),
        refusal_of("trailing dot", L"{dir}\\c.json.", "{dir}\\c.json."),
        refusal_of("trailing space", L"{dir}\\c.json ", "{dir}\\c.json "),
        refusal_of("directory with a trailing dot", L"{dir}\\sub.\\c.json", "{dir}\\sub.\\c.json"),
        refusal_of("alternate data stream", L"{dir}\\c.json:backup", "{dir}\\c.json:backup"),
        refusal_of("trailing separator", L"{dir}\\c.json\\", "{dir}\\c.json\\"),
        refusal_of("control character in a name", L"{dir}\\c\tx.json", "{dir}\\c\\tx.json"),
        refusal_of("wildcard in a name", L"{dir}\\c*.json", "{dir}\\c*.json"),
        refusal_of("slash inside a verbatim name", L"\\\\?\\{dir}\\sub/c.json", "\\\\?\\{dir}\\sub/c.json"),
        refusal_of("drive root alone", L"C:\\", "C:\\"),
        refusal_of("drive letter without a drive", L"Q:\\c.json", "Q:\\c.json"),
        usage_refusal_of("relative path", L"c.json", "c.json"),
        usage_refusal_of("drive-relative path", L"C:c.json", "C:c.json"),
        usage_refusal_of("root-relative path", L"\\c.json", "\\c.json"),
    };
    for (const WindowsCase& c : cases) run_windows_case(c);
}

TEST(WindowsEndToEnd, TheValueFileIsValidatedLikeTheConfiguration) {
    // The configuration path is good in both rows, so the outcome depends on the value path alone,
    // and the refusal has to name that path.
    const WindowsCase cases[] = {
        {"value file through a stream",
         set_arguments(L"json", L"{dir}\\c.json", L"/a", L"{dir}\\v.json:x"),
         configuration_and_value,
         1,
         "{dir}\\v.json:x: " + redirection_refused},
        {"value file in verbatim form",
         set_arguments(L"json", L"{dir}\\c.json", L"/a", L"\\\\?\\{dir}\\v.json"),
         configuration_and_value,
         0,
         "",
         configuration_edited},
    };
    for (const WindowsCase& c : cases) run_windows_case(c);
}

// A file in the root directory of a drive: the guard holds the root alone.
TEST(WindowsEndToEnd, AFileInTheRootDirectoryOfADrive) {
    TemporaryDirectory directory;
    const fs::path value = directory.path() / "v.json";
    write_file(value, "7");
    // The process id keeps test processes running at the same time from sharing a file. The name
    // has to be unused, since the expected text is that of a new file, and the account running the
    // test needs the right to create files in C:\.
    const fs::path root_file = path_from_utf8("C:\\vellumtide-e2e-root-" + std::to_string(GetCurrentProcessId()) + ".json");
    const ProgramRun run = run_program(path_from_utf8(PROGRAM_PATH).wstring(),
                                       set_arguments(L"json", root_file.wstring(), L"/a", value.wstring()));
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(read_file(root_file), "{\"a\": 7}\n");
    // The file lies outside the temporary directory and needs its own removal. The checks above
    // are EXPECTs, so a mismatch does not end the test before this line.
    fs::remove(root_file);
}

}  // namespace
}  // namespace vellumtide::testing_support
