// The Windows end-to-end cases: the built .exe run on real files in a temporary directory, with
// arguments as UTF-16, comparing standard output, standard error, exit status and every file after.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "e2e/directory_snapshot.hpp"

namespace vellumtide::testing_support {

struct WindowsCase {
    const char* description;
    std::vector<std::wstring> arguments;  // L"{dir}" stands for the test's directory
    DirectorySnapshot before;             // names and contents as UTF-8; "<directory>" makes a directory
    int exit_status = 0;
    std::string standard_error;           // UTF-8; "{dir}" stands for the test's directory
    std::optional<DirectorySnapshot> after;  // nothing: the directory is as it was before
    // Runs after the files are laid out; returns a reason to skip when Wine cannot set the case up.
    std::function<std::optional<std::string>(const std::filesystem::path&)> prepare;
    // Runs right after the program ended, before the files are compared (say, to close a handle).
    std::function<void()> after_run;
};

inline const std::string usage_lines =
    "vellumtide-config-edit set --format <format> --file <absolute path> --key <pointer> --value-file <absolute "
    "path>\n"
    "vellumtide-config-edit remove --format <format> --file <absolute path> --key <pointer>\n";

inline const std::string redirection_refused =
    "configuration path uses an unsupported Windows destination or redirection\n";

[[nodiscard]] std::vector<std::wstring> set_arguments(const std::wstring& format, const std::wstring& file,
                                                      const std::wstring& key, const std::wstring& value_file);
[[nodiscard]] std::vector<std::wstring> remove_arguments(const std::wstring& format, const std::wstring& file,
                                                         const std::wstring& key);

// The path from UTF-8, and a path as UTF-8, whatever the code page.
[[nodiscard]] std::filesystem::path path_from_utf8(const std::string& text);
[[nodiscard]] std::string utf8_of(const std::filesystem::path& path);

// Lays out the files, runs the program, and compares everything. A case whose set-up Wine cannot
// make skips the test with the reason its `prepare` gives (so such a case is a test of its own).
void run_windows_case(const WindowsCase& c);

}  // namespace vellumtide::testing_support
