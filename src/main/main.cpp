// Process entry: hands the arguments to the command line and prints what it says to print.
#include <cstdio>
#include <string_view>
#include <vector>

#include "main/command_line.hpp"
#include "transaction/platform_file_system.hpp"

namespace {

void write_all(std::FILE* stream, std::string_view text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

template <class Char>
int run(int argc, Char** argv) {
    std::vector<vellumtide::OsString> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const vellumtide::CommandLineOutcome outcome =
        vellumtide::run_command_line(arguments, vellumtide::platform_file_system());
    write_all(stdout, outcome.standard_output);
    write_all(stderr, outcome.standard_error);
    return outcome.exit_status;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return run(argc, argv); }
#else
int main(int argc, char** argv) { return run(argc, argv); }
#endif
