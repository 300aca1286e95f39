// Lays out a Windows case, runs the .exe with its UTF-16 arguments, and compares the outcome.
#include "e2e/windows/windows_e2e_support.hpp"

#include <gtest/gtest.h>

#include "e2e/program_runner.hpp"

namespace vellumtide::testing_support {
namespace {

namespace fs = std::filesystem;

// Carries one `WindowsCase` from set-up to verdict. `run_windows_case` lays out the files in a
// temporary directory, lets the case prepare them further, records a snapshot, runs the program
// and compares status, both streams and the final files. Since the directory is known only at run
// time, `substitute` puts it into the arguments and the expected error text, while the path
// helpers keep conversions in UTF-8.
template <class Text>
Text substitute(Text text, const Text& placeholder, const Text& directory) {
    for (std::size_t at = text.find(placeholder); at != Text::npos; at = text.find(placeholder, at)) {
        text.replace(at, placeholder.size(), directory);
        // The search resumes after the inserted text, so a directory whose own name holds the
        // placeholder cannot cause an endless loop.
        at += directory.size();
    }
    return text;
}

}  // namespace

std::vector<std::wstring> set_arguments(const std::wstring& format, const std::wstring& file, const std::wstring& key,
                                        const std::wstring& value_file) {
    return {L"set", L"--format", format, L"--file", file, L"--key", key, L"--value-file", value_file};
}

std::vector<std::wstring> remove_arguments(const std::wstring& format, const std::wstring& file,
                                           const std::wstring& key) {
    return {L"remove", L"--format", format, L"--file", file, L"--key", key};
}

// A char8_t string is read by fs::path as UTF-8, whereas a plain char string would go through the
// code page.
fs::path path_from_utf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string utf8_of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

void run_windows_case(const WindowsCase& c) {
    TemporaryDirectory directory;
    lay_out(directory.path(), c.before);
    if (c.prepare) {
        if (std::optional<std::string> skip_reason = c.prepare(directory.path())) {
            // GTEST_SKIP returns from this function only; a caller with more to check has to ask
            // IsSkipped itself.
            GTEST_SKIP() << c.description << ": " << *skip_reason;
        }
    }
    // Taken after `prepare`, so links it adds belong to the expected state.
    const DirectorySnapshot before = take_snapshot(directory.path());

    const std::wstring root = directory.path().wstring();
    std::vector<std::wstring> arguments;
    // The template argument is spelled out because the literal and `root` would not deduce to one
    // type.
    for (const std::wstring& argument : c.arguments) arguments.push_back(substitute<std::wstring>(argument, L"{dir}", root));
    const ProgramRun run = run_program(fs::path(path_from_utf8(PROGRAM_PATH)).wstring(), arguments);
    // Runs before the comparisons, so that a handle held by the case is closed when the files are
    // read.
    if (c.after_run) c.after_run();

    EXPECT_EQ(run.exit_status, c.exit_status) << c.description;
    EXPECT_EQ(run.standard_output, "") << c.description;
    EXPECT_EQ(run.standard_error, substitute<std::string>(c.standard_error, "{dir}", utf8_of(directory.path())))
        << c.description;
    EXPECT_EQ(take_snapshot(directory.path()), c.after.value_or(before)) << c.description;
}

}  // namespace vellumtide::testing_support
