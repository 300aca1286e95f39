// Process entry: hands the arguments to the command line and prints what it says to print.
#include <cstdio>
#include <string_view>
#include <vector>

#include "main/command_line.hpp"
#include "transaction/platform_file_system.hpp"
#include "transaction/transaction_messages.hpp"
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

// The text of one argument as the platform's path string (on Windows, UTF-16 units taken as they are).
template <class Char>
vellumtide::OsString os_argument(const Char* argument) {
    using Unit = vellumtide::OsString::value_type;
    static_assert(sizeof(Unit) == sizeof(Char));
    return vellumtide::OsString(reinterpret_cast<const Unit*>(argument));
}

template <class Char>
int run(int argc, Char** argv) {
    std::vector<vellumtide::OsString> arguments;
    for (int index = 1; index < argc; ++index) arguments.push_back(os_argument(argv[index]));
    const vellumtide::CommandLineOutcome outcome =
        vellumtide::run_command_line(arguments, vellumtide::platform_file_system());
    write_all(standard_output, outcome.standard_output);
    write_all(standard_error, outcome.standard_error);
    return outcome.exit_status;
}

// Nothing may throw past the entry. The only exceptions the program can meet are allocation
// failures; the edit transaction turns its own into an error line, these are the rest.
template <class Char>
int run_guarded(int argc, Char** argv) {
    try {
        return run(argc, argv);
    } catch (...) {
        write_all(standard_error, vellumtide::messages::out_of_memory.text());
        write_all(standard_error, "\n");
        return 1;
    }
}

}  // namespace

#ifdef _WIN32
// The arguments arrive as UTF-16, split by the Windows rules.
int wmain(int argc, wchar_t** argv) { return run_guarded(argc, argv); }
#else
int main(int argc, char** argv) { return run_guarded(argc, argv); }
#endif
