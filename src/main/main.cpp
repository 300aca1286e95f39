// Process entry: hands the arguments to the command line and prints what it says to print.
#include <cstdio>
#include <string_view>
#include <vector>

#include "main/command_line.hpp"
#include "transaction/platform_file_system.hpp"
#ifdef _WIN32
#include "windows/win32_standard_streams.hpp"
#endif

namespace {

#ifdef _WIN32
// Console streams get UTF-16, redirected ones the UTF-8 bytes unchanged.
void write_all(vellumtide::StandardStream stream, std::string_view text) {
    vellumtide::write_standard_stream(stream, text);
}
constexpr auto standard_output = vellumtide::StandardStream::output;
constexpr auto standard_error = vellumtide::StandardStream::error;
#else
void write_all(std::FILE* stream, std::string_view text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}
std::FILE* const standard_output = stdout;
std::FILE* const standard_error = stderr;
#endif

template <class Char>
int run(int argc, Char** argv) {
    std::vector<vellumtide::OsString> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(reinterpret_cast<const vellumtide::OsString::value_type*>(argv[i]));
    }
    const vellumtide::CommandLineOutcome outcome =
        vellumtide::run_command_line(arguments, vellumtide::platform_file_system());
    write_all(standard_output, outcome.standard_output);
    write_all(standard_error, outcome.standard_error);
    return outcome.exit_status;
}

}  // namespace

#ifdef _WIN32
// The arguments arrive as UTF-16, split by the Windows rules.
int wmain(int argc, wchar_t** argv) { return run(argc, argv); }
#else
int main(int argc, char** argv) { return run(argc, argv); }
#endif
