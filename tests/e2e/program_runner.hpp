// Runs the built program as a child process and captures what it prints and its exit status.
#pragma once

#include <string>
#include <vector>

namespace vellumtide::testing_support {

struct ProgramRun {
    int exit_status = -1;
    std::string standard_output;
    std::string standard_error;
};

// Runs `program` with `arguments` (after the program name, UTF-8 on Windows), with no standard
// input. A child that cannot be started is an error (std::runtime_error), not a run.
[[nodiscard]] ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments);

#ifdef _WIN32
// The same with the arguments as UTF-16 units, which may hold unpaired surrogates.
[[nodiscard]] ProgramRun run_program(const std::wstring& program, const std::vector<std::wstring>& arguments);
#endif

}  // namespace vellumtide::testing_support
