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

// Runs `program` with `arguments` (after the program name), with no standard input.
[[nodiscard]] ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace vellumtide::testing_support
